#pragma once
// The document sink: builds a QTextDocument from the reader's events.

#include "rtfformat.h"

#include <QHash>
#include <QTextCharFormat>
#include <QTextCursor>

#include <optional>

class QTextDocument;
class QTextTable;

namespace richtext {

// Paragraph properties a printed page needs that QTextBlockFormat has no
// member for; the builder sets them as boolean properties of the block format
// and the print layout reads them.
enum BlockProperty : int {
    KeepLinesTogether = QTextFormat::UserProperty + 1, // \keep
    KeepWithNext,                                      // \keepn
};

// What the built document's character formats say about notes, for the view
// (pointing at a mark shows its note; a click goes from mark to note and back).
enum NoteProperty : int {
    NoteKeyProperty = QTextFormat::UserProperty + 0x4810, // int: the note's number, negative for an endnote
    NoteMarkProperty, // bool: a mark in the text, or the note's own number
    NoteTextProperty, // bool: part of the note's text
};

// What a built table's format says of it.
enum TableProperty : int {
    // bool: a right-to-left table, built with its columns in mirrored order
    // so that its first cell lies on the right (the layout places columns
    // from the left whatever the table's direction). The character sequence
    // positions refer to reads its rows in their own order; RichEdit maps
    // between the two.
    MirroredColumnsProperty = QTextFormat::UserProperty + 0x4820,
    // bool: a couplet, a borderless two-cell right-to-left row of its own
    // table; its cells are the hemistichs, the first on the right.
    CoupletProperty,
    // double: the width the file gives the table, in pixels at 96 dpi; its
    // columns share it as the file divides it (fitTables).
    DeclaredWidthProperty,
};

class DocumentBuilder final : public RtfSink {
public:
    // Builds into `document`, which should be empty.
    explicit DocumentBuilder(QTextDocument &document);
    ~DocumentBuilder() override;

    void begin(const RtfTables &tables) override;
    void text(QStringView text, const CharFormat &format) override;
    void blockFormat(const BlockFormat &format) override;
    void newBlock() override;
    void beginTable(int rows, int columns, const TableFormat &format) override;
    void beginCell(int row, int column, int rowSpan, int columnSpan) override;
    void endTable() override;

private:
    // Which side of a run's properties applies: RTF gives right-to-left
    // script its own font, size, bold and italic (\af, \afs, \ab, \ai).
    const QTextCharFormat &charFormat(const CharFormat &format, bool rtlScript);
    QString family(int font, bool rtlScript);
    // A colour table entry, or nothing for the automatic colour.
    std::optional<QColor> color(int index) const;
    static bool sameForBothScripts(const CharFormat &format);
    // A picture's object character: the image decoded into the document's
    // resources, shown at the size the file gives.
    void picture(const CharFormat &format);

    QTextDocument &m_document;
    // The whole build is one edit block: outside one, every insertion makes
    // the cursor lay out its block again to find its x position, which is
    // quadratic in the length of a paragraph.
    QTextCursor m_editBlock;
    QTextCursor m_cursor;
    QTextTable *m_table = nullptr;
    bool m_mirrored = false; // the table's columns are entered right to left
    int m_columns = 0;
    const RtfTables *m_tables = nullptr;
    QHash<int, QString> m_families;
    // The last two formats made, for each script side: runs repeat them.
    std::optional<CharFormat> m_lastFormat[2];
    QTextCharFormat m_lastQt[2];
    QString m_bookFamily;
};

} // namespace richtext
