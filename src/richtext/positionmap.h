#pragma once
// The one position measure over a built document whose right-to-left tables
// are held mirrored.
//
// The layout places a table's columns from the left whatever the table's
// direction, so the builder enters a right-to-left table's cells into the
// mirrored columns (its first cell into the last column, which lies on the
// right). The document's own character sequence then holds each such row's
// cells in visual order, left to right. Positions everywhere else (the
// plain-text path, find, the search's hits, copy) keep the order the file
// gives, first cell first: this map turns one into the other. Outside the
// rows of mirrored tables the two are the same.

#include <QString>

#include <utility>
#include <vector>

class QTextDocument;

namespace richtext {

class PositionMap {
public:
    // The identity.
    PositionMap() = default;
    // The map of `doc` as it is now; a change to its tables needs a new one.
    static PositionMap of(const QTextDocument &doc);

    bool isIdentity() const { return m_byDocument.empty(); }

    // Positions of characters: the character at document position p is the
    // one at text position toText(p), and back.
    int toText(int documentPosition) const;
    int toDocument(int textPosition) const;
    // Spans [start, end) from one measure to the other. A span that starts
    // or ends at a mirrored row's edge keeps that edge (the row spans the same
    // positions in both measures); one that crosses the cells of a row runs
    // from the earlier of its ends' characters to the later.
    std::pair<int, int> toDocumentSpan(int textStart, int textEnd) const;
    std::pair<int, int> toTextSpan(int documentStart, int documentEnd) const;

    // The document's character sequence in text order, each note mark's
    // characters as NoteMarkChar: what loadText() gives for the same file.
    QString text(const QTextDocument &doc) const;

private:
    // A cell of a mirrored row (its marker and content), in both measures.
    struct Piece {
        int document, text, length;
    };
    static int map(const std::vector<Piece> &pieces, int position, bool fromDocument);
    std::vector<Piece> m_byDocument; // sorted by document position
    std::vector<Piece> m_byText;     // the same pieces, sorted by text position
    struct Row {
        int start, end;
    };
    std::vector<Row> m_rows; // the mirrored rows, in order
    // The row holding the position: as a start, the row with start <= p <
    // end; `ending`, as an end, the row with start < p <= end.
    const Row *rowAt(int position, bool ending) const;
    std::pair<int, int> span(int start, int end, bool fromDocument) const;
};

// The document's character sequence in text order (PositionMap::of(doc).text(doc)).
QString textOf(const QTextDocument &doc);

} // namespace richtext
