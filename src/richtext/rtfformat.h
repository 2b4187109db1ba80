#pragma once
// What the RTF reader hands to its consumers: plain formatting records and a
// sink interface shaped like QTextDocument's own structure (blocks, tables,
// cells). The document builder and the plain-text builder are two sinks of
// the same pass, so the character sequences they make cannot drift apart.

#include <QByteArray>
#include <QHash>
#include <QRect>
#include <QString>
#include <QStringView>

#include <cstdint>
#include <optional>
#include <vector>

namespace richtext {

// QTextDocument's frame markers in its character sequence: one before each
// table cell, one after the table. Never text.
constexpr char16_t CellMarker = 0xFDD0;
constexpr char16_t TableEndMarker = 0xFDD1;
constexpr bool isFrameMarker(char16_t c)
{
    return c == CellMarker || c == TableEndMarker;
}
// In the character sequence positions refer to (loadText, RichEdit::text),
// each character of a note's mark (the digits in the text, and the note's own
// number before its text) stands as this one: a mark is no letter, so it
// ends a word for find and search, and copy leaves it out. The document shows
// the mark itself, position for position.
constexpr char16_t NoteMarkChar = 0xFDD2;
// Characters the sequence gives a meaning of its own; in a file's text they
// are read as U+FFFD.
constexpr bool isReservedChar(char16_t c)
{
    return c >= CellMarker && c <= NoteMarkChar;
}

// Character formatting as RTF states it. Sizes are half points, as in \fs.
// The "assoc" members are the associated properties (\af, \afs, \ab, \ai)
// that apply to right-to-left script.
struct CharFormat {
    enum Flag : uint32_t {
        Bold = 1u << 0,
        Italic = 1u << 1,
        Underline = 1u << 2,
        Strike = 1u << 3,
        Superscript = 1u << 4,
        Subscript = 1u << 5,
        AssocBold = 1u << 6,
        AssocItalic = 1u << 7,
        RightToLeft = 1u << 8, // \rtlch: neutral characters lean right-to-left
        Hidden = 1u << 9,
        Caps = 1u << 10,
        NoteMark = 1u << 11,  // a footnote or endnote mark: in the text, or the note's own number
        ListLabel = 1u << 12, // a list item's label with the tab or space after it
        NoteText = 1u << 13,  // part of a note's text (its own number included)
    };
    int32_t font = 0;
    int32_t fontSize = 24;
    int32_t assocFont = 0;
    int32_t assocSize = 24;
    int32_t color = 0;     // colour table index; 0 is automatic
    int32_t highlight = 0; // colour table index; 0 is none
    int32_t link = -1;     // index into RtfTables::links
    int32_t note = 0;      // NoteMark, NoteText: the note's number, negative for an endnote
    int32_t picture = -1;  // index into RtfTables::pictures: the run is that picture's object character
    uint32_t flags = 0;

    bool has(Flag f) const { return flags & f; }
    void set(Flag f, bool on) { flags = on ? (flags | f) : (flags & ~uint32_t(f)); }
    bool operator==(const CharFormat &) const = default;
};

struct BlockFormat {
    enum Alignment : uint8_t { Left, Right, Center, Justify };
    Alignment alignment = Left; // \ql and \qr: the left and right edges, in either direction
    bool rightToLeft = false;
    bool pageBreakBefore = false;
    bool keepLinesTogether = false; // \keep: the paragraph is not split over two pages
    bool keepWithNext = false;      // \keepn: no page break between it and the next paragraph
    bool noteSeparator = false;     // the rule above the gathered notes
    bool autoDirection = false;     // plain text: direction from the text itself
    // Twips, as in RTF.
    int32_t leftIndent = 0;
    int32_t rightIndent = 0;
    // \lin and \rin: the indents of the leading and trailing edge. Where a
    // writer gives them they win over \li and \ri, which writers of
    // right-to-left paragraphs use for the left edge or for the leading one.
    std::optional<int32_t> leadingIndent;
    std::optional<int32_t> trailingIndent;
    int32_t firstIndent = 0;
    int32_t spaceBefore = 0;
    int32_t spaceAfter = 0;
    int32_t lineSpacing = 0;   // \sl: 0 is single
    bool lineMultiple = false; // \slmult1: lineSpacing is in 240ths of a line
    // A list item: the \ls it names (-1: none; 0 is a list where the
    // document defines one) and its level (\ilvl); the item's label, where
    // there is one, begins its text.
    int32_t list = -1;
    uint8_t listLevel = 0;
    // The paragraph's level in the document's outline (\outlinelevelN, or a
    // heading style's), -1 for body text: a chapter's title is its first
    // heading.
    int8_t outlineLevel = -1;

    bool operator==(const BlockFormat &) const = default;
};

struct TableFormat {
    bool rightToLeft = false; // \rtlrow, \taprtl: first cell on the right
    bool borderless = false;  // no cell or row of the table states a border
    // Each column's width in twips, first column first (on the right in a
    // right-to-left table), from the rows' \cellx edges (the first from the
    // row's start); empty when they do not give every column one.
    std::vector<int32_t> columnWidths;
};

struct FontEntry {
    QString name;
    int32_t charset = -1; // -1: not stated
    int32_t codePage = 0; // from \cpgN or the charset; 0: the document's code page
    char family = 0;      // 'r'oman, 's'wiss, 'm'odern, 'n'il, ...
};

// A picture the document shows (\pict): a PNG or JPEG whose header the
// reader has read. It stands in the text as one object character, U+FFFC,
// as QTextDocument holds an image.
constexpr char16_t ObjectCharacter = 0xFFFC;
struct Picture {
    QByteArray data;   // the encoded picture; empty for a sink that ignores formats
    QByteArray format; // "png" or "jpeg", as the bytes say
    int32_t pixelWidth = 0, pixelHeight = 0;
    int32_t width = 0, height = 0; // twips, as shown
    // The part of the picture shown (\piccropl, ...), in its pixels. It may
    // reach past the picture's edges (a negative crop), where it shows an
    // empty margin. Null: the whole picture.
    QRect shownPart;
};

struct Rgb {
    uint8_t r = 0, g = 0, b = 0;
    bool automatic = true;
};

// Tables the document defines, filled during the pass. Sinks may read them
// from any event on; they stay valid until the reader is destroyed.
struct RtfTables {
    QHash<int, FontEntry> fonts; // by font number (Word's theme fonts are numbered 31500 and up)
    std::vector<Rgb> colors;
    std::vector<QString> links;    // hyperlink targets, by CharFormat::link
    std::vector<Picture> pictures; // by CharFormat::picture
    int defaultFont = 0;
    int codePage = 1252;

    const FontEntry *font(int number) const
    {
        const auto it = fonts.constFind(number);
        return it != fonts.cend() ? &*it : nullptr;
    }
};

// Receives the document in QTextDocument's terms. A new sink starts in an
// empty first block.
class RtfSink {
public:
    virtual ~RtfSink() = default;
    virtual void begin(const RtfTables &tables) { (void)tables; }
    // True for a sink that reads the characters and the structure only: the
    // reader then passes over control words that change nothing but the look
    // of the text without acting on them, and the formats it hands over are
    // not kept up to date.
    virtual bool ignoresFormats() const { return false; }
    // Text for the current block. Never holds block separators or frame
    // markers. The view is valid only during the call.
    virtual void text(QStringView text, const CharFormat &format) = 0;
    // Gives the current block its format (it is complete).
    virtual void blockFormat(const BlockFormat &format) = 0;
    // Ends the current block; a new empty block follows.
    virtual void newBlock() = 0;
    // A table of rows x columns right after the current block, which it ends.
    // Cells are entered in order with beginCell(); a cell spanning several
    // columns or rows covers the cells to its left or below, which are not
    // entered.
    // endTable() leaves the table for the empty block that follows it.
    virtual void beginTable(int rows, int columns, const TableFormat &format) = 0;
    virtual void beginCell(int row, int column, int rowSpan, int columnSpan) = 0;
    virtual void endTable() = 0;
};

// Records events to replay them later into another sink: a footnote's body
// is shown after the main text, a table row is laid out once its table is
// complete.
class RtfRecorder final : public RtfSink {
public:
    void text(QStringView text, const CharFormat &format) override;
    void blockFormat(const BlockFormat &format) override;
    void newBlock() override;
    void beginTable(int rows, int columns, const TableFormat &format) override;
    void beginCell(int row, int column, int rowSpan, int columnSpan) override;
    void endTable() override;

    void replay(RtfSink &sink) const { replay(sink, 0, m_events.size()); }
    // The events from `from` (an events() count) up to `to`.
    void replay(RtfSink &sink, size_t from, size_t to) const;
    size_t events() const { return m_events.size(); }
    bool isEmpty() const { return m_events.empty(); }
    bool holdsText() const { return !m_chars.isEmpty(); }
    void clear();

private:
    enum Type : uint8_t { Text, Format, Block, Table, Cell, EndTable };
    struct Event {
        Type type;
        int32_t a, b, c,
            d; // text: offset, length, format; table: rows, columns, format; cell: row, column, spans
    };
    std::vector<Event> m_events;
    std::vector<CharFormat> m_charFormats;
    std::vector<BlockFormat> m_blockFormats;
    std::vector<TableFormat> m_tableFormats;
    QString m_chars;
};

} // namespace richtext
