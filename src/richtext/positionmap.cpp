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
                if (cell.row() == r)
                    cells.push_back({cell.firstPosition() - 1, cell.lastPosition()});
                c += std::max(1, cell.columnSpan());
            }
            if (cells.size() < 2)
                continue;
            // In text order the cells run right to left from the row's start.
            int text = cells.front().start;
            for (auto it = cells.rbegin(); it != cells.rend(); ++it) {
                const int length = it->end - it->start;
                m.m_byDocument.push_back({it->start, text, length});
                text += length;
            }
        }
    }
    std::sort(m.m_byDocument.begin(), m.m_byDocument.end(),
              [](const Piece &a, const Piece &b) { return a.document < b.document; });
    m.m_byText = m.m_byDocument;
    std::sort(m.m_byText.begin(), m.m_byText.end(),
              [](const Piece &a, const Piece &b) { return a.text < b.text; });
    return m;
}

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

int PositionMap::toDocumentEnd(int textStart, int textEnd) const
{
    if (textEnd <= textStart)
        return toDocument(textEnd);
    return toDocument(textEnd - 1) + 1;
}

QString PositionMap::text(const QTextDocument &doc) const
{
    QString raw = doc.toRawText();
    // A note's mark stands as NoteMarkChar.
    for (QTextBlock block = doc.begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment f = it.fragment();
            if (f.charFormat().boolProperty(NoteMarkProperty))
                for (int i = f.position(); i < f.position() + f.length() && i < raw.size(); ++i)
                    raw[i] = QChar(NoteMarkChar);
        }
    }
    if (isIdentity())
        return raw;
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
