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
    // The end of a span [start, end) of the text, in the document: the
    // position after the span's last character (not the place of the
    // character after it, which may lie elsewhere).
    int toDocumentEnd(int textStart, int textEnd) const;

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
};

// The document's character sequence in text order (PositionMap::of(doc).text(doc)).
QString textOf(const QTextDocument &doc);

} // namespace richtext
