/*
 * Translates positions between the document's order, where a mirrored table row stores its cells
 * left to right, and text order, where they run right to left. of() cuts such rows into one piece
 * per cell, map() looks single positions up in them, and span() builds ranges from those lookups.
 * Whatever lies outside these rows has the same position in both orders. The map is a snapshot, so
 * edits that move a row call for a new one.
 */
#include "positionmap.h"

#include "rtfdocument.h"

#include <QTextBlock>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextTable>

#include <algorithm>

namespace richtext {

PositionMap PositionMap::of(const QTextDocument &doc)
{
    PositionMap m;
    // The builder makes tables only in the document's own flow (a cell
    // flattens a table inside it).
    for (QTextFrame *frame : doc.rootFrame()->childFrames()) {
        auto *table = qobject_cast<QTextTable *>(frame);
        if (!table || !table->format().boolProperty(MirroredColumnsProperty))
            continue;
        const int rows = table->rows(), columns = table->columns();
        for (int r = 0; r < rows; ++r) {
            // The row's own cells (not those a cell above reaches into), left
            // to right, each from its marker to the next cell's marker.
            struct Cell {
                int start, end;
            };
            std::vector<Cell> cells;
            for (int c = 0; c < columns;) {
                const QTextTableCell cell = table->cellAt(r, c);
                // Taking the marker in makes the cells adjoin without gaps, and gives even an
                // empty cell a length of 1.
                if (cell.row() == r)
                    cells.push_back({cell.firstPosition() - 1, cell.lastPosition()});
                // Steps over the columns a merged cell covers, so it is recorded once; the minimum
                // of 1 keeps the loop moving.
                c += std::max(1, cell.columnSpan());
            }
            // A single cell reads the same in both orders, so it needs no piece.
            if (cells.size() < 2)
                continue;
            m.m_rows.push_back({cells.front().start, cells.back().end});
            // In text order the cells run right to left from the row's start.
            int text = cells.front().start;
            // Example: cells [10, 14) and [14, 20) give the pieces document 14 to text 10, length
            // 6, and document 10 to text 16, length 4. The row fills 10 to 20 either way.
            for (auto it = cells.rbegin(); it != cells.rend(); ++it) {
                const int length = it->end - it->start;
                m.m_byDocument.push_back({it->start, text, length});
                text += length;
            }
        }
    }
    // map() and rowAt() search by halves and need sorted lists; the loop above adds each row's
    // pieces in falling document order.
    std::sort(m.m_byDocument.begin(), m.m_byDocument.end(),
              [](const Piece &a, const Piece &b) { return a.document < b.document; });
    std::sort(m.m_rows.begin(), m.m_rows.end(), [](const Row &a, const Row &b) { return a.start < b.start; });
    m.m_byText = m.m_byDocument;
    std::sort(m.m_byText.begin(), m.m_byText.end(),
              [](const Piece &a, const Piece &b) { return a.text < b.text; });
    return m;
}

// Finds the last piece starting at or before the position and keeps the offset within it. Before
// the first piece or past the found piece's end, the position is returned unchanged.
int PositionMap::map(const std::vector<Piece> &pieces, int position, bool fromDocument)
{
    const auto from = [fromDocument](const Piece &p) { return fromDocument ? p.document : p.text; };
    auto it = std::upper_bound(pieces.begin(), pieces.end(), position,
                               [&](int pos, const Piece &p) { return pos < from(p); });
    if (it == pieces.begin())
        return position;
    --it;
    const int offset = position - from(*it);
    if (offset >= it->length)
        return position;
    return (fromDocument ? it->text : it->document) + offset;
}

int PositionMap::toText(int documentPosition) const
{
    return map(m_byDocument, documentPosition, true);
}

int PositionMap::toDocument(int textPosition) const
{
    return map(m_byText, textPosition, false);
}

// With `ending`, finds the row where start < position <= end, otherwise the one where start <=
// position < end, so a position shared by two rows goes to the right one for a span's end or
// start.
const PositionMap::Row *PositionMap::rowAt(int position, bool ending) const
{
    // Rows of a table adjoin: where one ends the next starts.
    auto it = ending ? std::lower_bound(m_rows.begin(), m_rows.end(), position,
                                        [](const Row &r, int p) { return r.end < p; })
                     : std::upper_bound(m_rows.begin(), m_rows.end(), position,
                                        [](int p, const Row &r) { return p < r.start; });
    if (ending)
        return it != m_rows.end() && it->start < position && position <= it->end ? &*it : nullptr;
    if (it == m_rows.begin() || position >= std::prev(it)->end)
        return nullptr;
    return &*std::prev(it);
}

std::pair<int, int> PositionMap::span(int start, int end, bool fromDocument) const
{
    const auto one = [&](int p) { return fromDocument ? toText(p) : toDocument(p); };
    if (end <= start) {
        const int at = one(start);
        return {at, at};
    }
    // An edge of a row the span covers whole stays where it is.
    const Row *first = rowAt(start, false);
    const Row *last = rowAt(end, true);
    // With the row 10 to 20 above, mapping both edges of the whole row to text would give 16 and
    // 16, losing the span.
    const int a = first && first->start == start && end >= first->end ? start : one(start);
    // The end is exclusive and may be the next cell's marker, which maps elsewhere, so the last
    // character is mapped and 1 added: document [11, 14) becomes text [17, 20).
    const int b = last && last->end == end && start <= last->start ? end : one(end - 1) + 1;
    if (a < b)
        return {a, b};
    // Crossing a row's cells: from the earlier character to the later.
    const int x = one(start), y = one(end - 1);
    // Document [12, 16) has its edge characters at text 18 and 11, giving [11, 19); this can take
    // in characters the original span did not hold.
    return {std::min(x, y), std::max(x, y) + 1};
}

std::pair<int, int> PositionMap::toDocumentSpan(int textStart, int textEnd) const
{
    return span(textStart, textEnd, false);
}

std::pair<int, int> PositionMap::toTextSpan(int documentStart, int documentEnd) const
{
    return span(documentStart, documentEnd, true);
}

QString PositionMap::text(const QTextDocument &doc) const
{
    QString raw = doc.toRawText();
    // A note's mark stands as NoteMarkChar.
    for (QTextBlock block = doc.begin(); block.isValid(); block = block.next()) {
        // Fragment positions are the document's, so marks are replaced before the cells are
        // reordered.
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment f = it.fragment();
            if (f.charFormat().boolProperty(NoteMarkProperty))
                for (int i = f.position(); i < f.position() + f.length() && i < raw.size(); ++i)
                    raw[i] = QChar(NoteMarkChar);
        }
    }
    if (isIdentity())
        return raw;
    // Cells trade places, so characters are read from the untouched `raw`; moving them within one
    // string would overwrite some still to be read.
    QString out = raw;
    for (const Piece &p : m_byDocument) {
        if (p.document < 0 || p.document + p.length > raw.size() || p.text + p.length > raw.size())
            continue;
        for (int i = 0; i < p.length; ++i)
            out[p.text + i] = raw[p.document + i];
    }
    return out;
}

QString textOf(const QTextDocument &doc)
{
    return PositionMap::of(doc).text(doc);
}

} // namespace richtext
