#include "couplets.h"

#include "rtfdocument.h"

#include <QAbstractTextDocumentLayout>
#include <QFontMetricsF>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QTextFrame>
#include <QTextLayout>
#include <QTextTable>

#include <algorithm>
#include <array>
#include <vector>

namespace richtext {

namespace {

std::vector<QTextTable *> couplets(const QTextDocument &doc)
{
    std::vector<QTextTable *> out;
    for (QTextFrame *frame : doc.rootFrame()->childFrames()) {
        auto *table = qobject_cast<QTextTable *>(frame);
        if (table && table->format().boolProperty(CoupletProperty))
            out.push_back(table);
    }
    return out;
}

bool sideBySide(const QTextTable *t)
{
    return t->columns() == 2;
}

// The hemistich cells, first and second: side by side the first lies in the
// right-hand (last) column.
QTextTableCell hemistich(const QTextTable *t, int which)
{
    if (sideBySide(t))
        return t->cellAt(0, 1 - which);
    return t->cellAt(which, 0);
}

// The hemistich's width on one line, as the layout shapes it, without the
// spacing a fit gave it. A cell of several paragraphs: its widest.
double naturalWidth(const QTextTableCell &cell, QPaintDevice *device, const QFont &base)
{
    double widest = 0;
    for (QTextBlock b = cell.firstCursorPosition().block();
         b.isValid() && b.position() <= cell.lastPosition(); b = b.next()) {
        QList<QTextLayout::FormatRange> formats = b.textFormats();
        for (QTextLayout::FormatRange &r : formats)
            r.format.setFontWordSpacing(0);
        QTextLayout layout(b.text(), base, device);
        layout.setFormats(formats);
        QTextOption option;
        option.setTextDirection(Qt::RightToLeft);
        option.setWrapMode(QTextOption::NoWrap);
        layout.setTextOption(option);
        layout.beginLayout();
        QTextLine line = layout.createLine();
        if (line.isValid())
            line.setNumColumns(b.text().size());
        layout.endLayout();
        if (line.isValid())
            widest = std::max(widest, double(line.naturalTextWidth()));
    }
    return widest;
}

int spacesIn(const QString &s)
{
    const QString t = s.trimmed();
    return int(std::count(t.cbegin(), t.cend(), u' '));
}

// Gives every paragraph of the cell the alignment and the spacing between
// words; `spread`: the width a line is spread to, 0 for none, from the
// cell's `natural` width.
void setLook(QTextDocument &doc, const QTextTableCell &cell, Qt::Alignment alignment, double spread,
             double natural)
{
    QTextCursor c(&doc);
    for (QTextBlock b = cell.firstCursorPosition().block();
         b.isValid() && b.position() <= cell.lastPosition(); b = b.next()) {
        double spacing = 0;
        if (spread > 0) {
            const int spaces = spacesIn(b.text());
            // A pixel short of the column, so rounding never wraps the line.
            if (spaces > 0 && natural < spread)
                spacing = std::min((spread - natural - 1) / spaces, spread / 4);
        }
        // The layout shapes a block again to paint it, and again for each
        // hit test, unless it keeps the glyphs of its last layout: a
        // couplet's few lines are worth keeping.
        b.layout()->setCacheEnabled(true);
        c.setPosition(b.position());
        QTextBlockFormat bf = b.blockFormat();
        bf.setAlignment(alignment);
        bf.setLayoutDirection(Qt::RightToLeft);
        c.setBlockFormat(bf);
        c.setPosition(b.position() + b.length() - 1, QTextCursor::KeepAnchor);
        QTextCharFormat cf;
        cf.setFontWordSpacing(spacing);
        c.mergeCharFormat(cf);
    }
}

QTextDocumentFragment contentOf(QTextDocument &doc, const QTextTableCell &cell)
{
    QTextCursor c(&doc);
    c.setPosition(cell.firstPosition());
    c.setPosition(cell.lastPosition(), QTextCursor::KeepAnchor);
    return QTextDocumentFragment(c);
}

void setContent(QTextDocument &doc, const QTextTableCell &cell, const QTextDocumentFragment &content)
{
    QTextCursor c(&doc);
    c.setPosition(cell.firstPosition());
    c.setPosition(cell.lastPosition(), QTextCursor::KeepAnchor);
    c.insertFragment(content);
}

// Side by side (one row, the first hemistich in the right-hand column) or
// stacked (one column, the first on top). The text keeps its order: marker,
// first hemistich, marker, second hemistich.
void reshape(QTextDocument &doc, QTextTable *t, bool toSideBySide)
{
    const QTextDocumentFragment first = contentOf(doc, hemistich(t, 0));
    const QTextDocumentFragment second = contentOf(doc, hemistich(t, 1));
    t->resize(toSideBySide ? 1 : 2, toSideBySide ? 2 : 1);
    setContent(doc, hemistich(t, 0), first);
    setContent(doc, hemistich(t, 1), second);
}

struct Measure {
    QPaintDevice *device;
    double em;
    // Lengths in formats are pixels at the default resolution, which the
    // layout scales to its device's; text is measured in the device's own.
    double toFormat;
};

Measure measureOf(QTextDocument &doc, const std::vector<QTextTable *> &tables)
{
    QPaintDevice *device = doc.documentLayout()->paintDevice();
    QFont font = doc.defaultFont();
    if (!tables.empty()) {
        const QTextBlock b = hemistich(tables.front(), 0).firstCursorPosition().block();
        font = b.charFormat().font();
        if (auto it = b.begin(); !it.atEnd())
            font = it.fragment().charFormat().font();
    }
    const double scale = device ? device->logicalDpiY() / 96.0 : 1.0;
    return {device, QFontMetricsF(font, device).height(), 1 / scale};
}

// Each couplet's hemistichs, first and second, on one line unspread. They
// keep their widths through a reshape and a new spread, so a fit measures
// them once for the column, the shapes and the spreads alike.
using Widths = std::array<double, 2>;
std::vector<Widths> naturalWidths(QTextDocument &doc, const std::vector<QTextTable *> &tables,
                                  QPaintDevice *device)
{
    std::vector<Widths> out;
    out.reserve(tables.size());
    for (const QTextTable *t : tables)
        out.push_back({naturalWidth(hemistich(t, 0), device, doc.defaultFont()),
                       naturalWidth(hemistich(t, 1), device, doc.defaultFont())});
    return out;
}

} // namespace

QString copyText(QStringView span)
{
    QString out;
    out.reserve(span.size());
    int breaks = 0;         // line ends due before the next character
    int run = 0;            // paragraph and line ends in a row
    bool afterMark = false; // a space right after a mark at a line's start is the mark's
    for (const QChar qc : span) {
        const char16_t c = qc.unicode();
        if (c == NoteMarkChar) {
            afterMark = true;
            continue;
        }
        if (c == CellMarker || c == TableEndMarker || c == QChar::ParagraphSeparator
            || c == QChar::LineSeparator || c == u'\n') {
            const bool line = !isFrameMarker(c);
            run = line ? run + 1 : 0;
            breaks = std::max(breaks, c == TableEndMarker ? 2 : std::min(line ? run : 1, 2));
            afterMark = false;
            continue;
        }
        if (breaks > 0 && !out.isEmpty())
            out += QString(breaks, u'\n');
        const bool lineStart = out.isEmpty() || breaks > 0 || out.endsWith(u'\n');
        breaks = 0;
        run = 0;
        if (std::exchange(afterMark, false) && c == u' ' && lineStart)
            continue;
        out += qc;
    }
    return out;
}

std::vector<CoupletSpan> coupletSpans(const QTextDocument &doc)
{
    std::vector<CoupletSpan> out;
    for (QTextTable *t : couplets(doc))
        out.push_back({t->firstPosition() - 1, t->lastPosition() + 1});
    return out;
}

QString poemHeading(const QTextDocument &doc)
{
    QString heading;
    for (auto it = doc.rootFrame()->begin(); !it.atEnd(); ++it) {
        if (auto *t = qobject_cast<QTextTable *>(it.currentFrame());
            t && t->format().boolProperty(CoupletProperty))
            return heading;
        if (const QTextBlock b = it.currentBlock(); b.isValid() && !b.text().trimmed().isEmpty())
            heading = b.text().trimmed();
    }
    return {};
}

bool fitCouplets(QTextDocument &doc, double width)
{
    const std::vector<QTextTable *> tables = couplets(doc);
    if (tables.empty() || !(width > 0))
        return false;
    const Measure m = measureOf(doc, tables);
    const double gap = 1.5 * m.em;
    const double available = width - (2 * doc.documentMargin() + 6) / m.toFormat;
    const std::vector<Widths> natural = naturalWidths(doc, tables, m.device);
    // The longest hemistich of the document sets the column, as wide as the
    // text area allows.
    double longest = 0;
    for (const Widths &w : natural)
        longest = std::max({longest, w[0], w[1]});
    const double column = std::min(longest, (available - gap) / 2);

    bool reshaped = false;
    QTextCursor edit(&doc);
    edit.beginEditBlock();
    for (size_t i = 0; i < tables.size(); ++i) {
        QTextTable *t = tables[i];
        const bool fits = column > 0 && natural[i][0] <= column && natural[i][1] <= column;
        if (fits != sideBySide(t)) {
            reshape(doc, t, fits);
            reshaped = true;
        }
        QTextTableFormat tf = t->format();
        tf.setCellPadding(0);
        tf.setCellSpacing(0);
        tf.setBorder(0);
        tf.setMargin(0);
        tf.setAlignment(Qt::AlignHCenter);
        if (fits) {
            // Two pixels more than the text, which the layout's rounding of
            // a cell's width would otherwise take from the longest line.
            const QTextLength half(QTextLength::FixedLength, (column + gap / 2) * m.toFormat + 2);
            tf.setColumnWidthConstraints({half, half});
            tf.setWidth(QTextLength(QTextLength::FixedLength, (2 * column + gap) * m.toFormat + 4));
        } else {
            tf.setColumnWidthConstraints({});
            tf.setWidth(QTextLength(QTextLength::PercentageLength, 100));
        }
        t->setFormat(tf);
        for (int h = 0; h < 2; ++h) {
            const QTextTableCell cell = hemistich(t, h);
            QTextTableCellFormat cf = cell.format().toTableCellFormat();
            // The gap lies between the columns: on the inner side of each.
            cf.setLeftPadding(fits && h == 0 ? gap / 2 * m.toFormat : 0);
            cf.setRightPadding(fits && h == 1 ? gap / 2 * m.toFormat : 0);
            QTextTableCell(cell).setFormat(cf);
            setLook(doc, cell, fits ? Qt::AlignLeft : Qt::AlignHCenter, fits ? column : 0, natural[i][h]);
        }
    }
    edit.endEditBlock();
    // The layout answers a table's new format by laying the table out again
    // and leaving what follows where it was: all of it is laid out again.
    doc.markContentsDirty(0, doc.characterCount());
    return reshaped;
}

} // namespace richtext
