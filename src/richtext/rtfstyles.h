#pragma once
// The style sheet (\stylesheet): of each paragraph style only what makes it
// a heading, its outline level, so that a paragraph in a heading style
// (\sN) is a heading as surely as one with \outlinelevel of its own. Word
// processors write one or the other: some give the level in the paragraph,
// some only name the style ("heading 1").

#include "rtfkeywords.h"
#include "rtfstate.h"

#include <QByteArray>
#include <array>
#include <cstdint>

namespace richtext::rtf {

class StyleSheet {
public:
    // Styles past this number are body text (the input is untrusted).
    static constexpr int32_t MaxStyles = 4096;

    void begin(State &st) { st.dest = Dest::StyleSheet; }
    // \sN begins the entry of style N, \outlinelevelN gives its level;
    // false for the other words, which describe its look.
    bool keyword(Kw kw, bool has, int32_t param);
    // The entry's name; ';' ends it.
    void text(const unsigned char *s, size_t n);
    // An entry's group closes.
    void endGroup() { endEntry(); }

    // The outline level of paragraphs in style N, -1 for body text.
    int8_t level(int32_t style) const;

private:
    void endEntry();

    struct Entry {
        int32_t number = 0; // an entry without \s is style 0
        int8_t level = -1;
        QByteArray name;
        bool open = false;
    } m_entry;
    // Heading styles are few; kept as (style, level) pairs.
    std::array<std::pair<int32_t, int8_t>, 16> m_headings{};
    size_t m_count = 0;
};

} // namespace richtext::rtf
