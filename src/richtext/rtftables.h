#pragma once
// The font table (\fonttbl) and the colour table (\colortbl), read into the
// RtfTables the sinks see; and what a font makes of the text's bytes (its
// code page, a symbol font's bullets).

#include "codepage.h"
#include "rtfformat.h"
#include "rtfkeywords.h"
#include "rtfstate.h"

#include <QByteArray>

#include <array>
#include <cstddef>
#include <cstdint>

namespace richtext::rtf {

class FontTable {
public:
    // Limits with reasons (the input is untrusted): later entries are
    // unknown fonts; longer names are cut.
    static constexpr qsizetype MaxFonts = 1024;
    static constexpr qsizetype MaxFontName = 256;

    explicit FontTable(RtfTables &tables) : m_tables(tables) { }

    void begin(State &st) // \fonttbl
    {
        st.dest = Dest::FontTable;
        m_entry = -1;
    }
    // A control word in the table (\f begins an entry, \fcharset, \cpg and
    // the families describe it); false for the others.
    bool keyword(Kw kw, bool has, int32_t param);
    // The entry's name; ';' ends the entry.
    void text(const unsigned char *s, size_t n);
    // A group of the table closes: its entry's name is complete.
    void endGroup() { endEntry(); }

    // The code page of text in `font`. Text asks for it after nearly every
    // control word, and right-to-left text switches between two fonts all
    // the time, so the answers are kept for a few fonts until the font table
    // or the document's code page changes.
    const CodePage &codePage(int32_t font)
    {
        if (m_tables.codePage != m_codePagesDocument) {
            changed();
            m_codePagesDocument = m_tables.codePage;
        }
        Slot &slot = m_codePages[uint32_t(font) % m_codePages.size()];
        if (slot.font != font) {
            const FontEntry *fe = m_tables.font(font);
            const int n = fe && fe->codePage ? fe->codePage : m_tables.codePage;
            if (n != slot.number)
                slot.codePage = CodePage(n);
            slot.font = font;
            slot.number = n;
        }
        return slot.codePage;
    }

    // A byte of a list level's text in the level's font: symbol fonts draw
    // bullets at their own code points.
    char16_t levelChar(unsigned char b, int32_t font) const;

private:
    FontEntry *entry(); // the entry being read, which the caller changes
    void beginEntry(int number);
    void endEntry();
    void setFamily(char family);
    void changed()
    {
        for (Slot &slot : m_codePages)
            slot.font = NoFont;
    }

    RtfTables &m_tables;
    int m_entry = -1;
    bool m_cpgSet = false; // \cpg given: \fcharset no longer sets the code page
    QByteArray m_name;
    // codePage()'s answers by font; NoFont marks a slot to look up again (a
    // parameter is never below -INT32_MAX).
    static constexpr int32_t NoFont = INT32_MIN;
    struct Slot {
        int32_t font = NoFont;
        int number = 1252; // as asked for; codePage.number() is what it became
        CodePage codePage{1252};
    };
    std::array<Slot, 4> m_codePages{};
    int m_codePagesDocument = 0;
};

class ColorTable {
public:
    // Documents use a few dozen colours; later entries are not kept.
    static constexpr size_t MaxColors = 1024;

    explicit ColorTable(RtfTables &tables) : m_tables(tables) { }

    void begin(State &st) // \colortbl
    {
        st.dest = Dest::ColorTable;
        m_color = {};
        m_started = false;
    }
    // \red, \green, \blue; false for other control words.
    bool keyword(Kw kw, int32_t param);
    // ';' ends an entry.
    void text(const unsigned char *s, size_t n);
    // The table's group closes: an entry without its ';' still counts.
    void end()
    {
        if (m_started)
            endEntry();
    }

private:
    void part(uint8_t &part, int32_t v);
    void endEntry();

    RtfTables &m_tables;
    Rgb m_color;
    bool m_started = false;
};

} // namespace richtext::rtf
