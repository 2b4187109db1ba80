#include "richtext/printlayout.h"

#include "richtext/bookfont.h"
#include "richtext/couplets.h"
#include "richtext/rtfdocument.h"
#include "richtext/rtfmarks.h"
#include "richtext/tablewidths.h"
#include "richtext/textscale.h"

#include <QAbstractTextDocumentLayout>
#include <QFontMetricsF>
#include <QPainter>
#include <QPrinter>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextLayout>
#include <QTextOption>
#include <QTextTable>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace richtext {

namespace {

// Screen pixels the on-screen fonts are given in; a font sized in pixels is
// turned into points at this resolution so it prints at the size it shows.
constexpr qreal kScreenDpi = 96.0;

// One far edge of the page rectangle, on one axis.
void fitAxis(int nearEdge, int farEdge, int paperNear, int paperFar, int &outNear, int &outFar)
{
    outNear = (nearEdge < paperNear || nearEdge >= paperFar) ? paperNear : nearEdge;
    outFar = farEdge;
    if (outFar > paperFar || outFar <= outNear) {
        outFar = paperFar - (outNear - paperNear);
        if (outFar <= outNear)
            outFar = paperFar;
    }
}

void keepRunsTogether(QTextDocument &doc);

} // namespace

std::unique_ptr<QTextDocument> layoutForPrinting(const QTextDocument &doc, QPrinter &printer,
                                                 const QSize &pageSize)
{
    std::unique_ptr<QTextDocument> copy(doc.clone());
    // Without a page size (the clone has the screen's) the copy is not laid
    // out while its sizes, options and couplets change, each of which would
    // otherwise lay it out again: it is laid out once, for the page.
    copy->setPageSize(QSizeF(0, 0));
    // The page gets the book's own sizes, whatever size the screen shows.
    scaleText(*copy, 1);
    QFont font = copy->defaultFont();
    if (font.pixelSize() > 0) {
        font.setPointSizeF(font.pixelSize() * 72.0 / kScreenDpi);
        copy->setDefaultFont(font);
    }
    // A word longer than a line is broken rather than running off the page.
    QTextOption option = copy->defaultTextOption();
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    copy->setDefaultTextOption(option);
    copy->documentLayout()->setPaintDevice(&printer);
    copy->setDocumentMargin(0);
    fitTables(*copy, pageSize.width(), 1);
    fitCouplets(*copy, pageSize.width());
    copy->setPageSize(pageSize);
    keepRunsTogether(*copy);
    return copy;
}

namespace {

// One laid-out line, in the coordinates of the whole (paged) layout.
struct LineBox {
    qreal top, bottom;
};

// A paragraph of the document's own flow, or a couplet (a table that is
// never split over two pages, like a paragraph that keeps its lines
// together); an item with neither stands for any other table.
struct FlowItem {
    QTextBlock block;
    QTextTable *couplet = nullptr;

    bool isValid() const { return block.isValid() || couplet; }
    bool has(int property) const
    {
        if (couplet)
            return property == KeepLinesTogether;
        return block.blockFormat().boolProperty(property);
    }
    int position() const { return couplet ? couplet->firstPosition() - 1 : block.position(); }
    qreal top(QAbstractTextDocumentLayout *layout) const
    {
        return couplet ? layout->frameBoundingRect(couplet).top() : layout->blockBoundingRect(block).top();
    }
    // Asking for a block's rectangle lays the document out up to it.
    void layOut(QAbstractTextDocumentLayout *layout) const
    {
        if (couplet)
            layout->frameBoundingRect(couplet);
        else
            layout->blockBoundingRect(block);
    }
    void breakBefore() const
    {
        if (couplet) {
            QTextTableFormat f = couplet->format();
            f.setPageBreakPolicy(f.pageBreakPolicy() | QTextFormat::PageBreak_AlwaysBefore);
            couplet->setFormat(f);
            return;
        }
        QTextBlockFormat f;
        f.setPageBreakPolicy(block.blockFormat().pageBreakPolicy() | QTextFormat::PageBreak_AlwaysBefore);
        QTextCursor(block).mergeBlockFormat(f);
    }
};

// The lines of `item` (a couplet: its whole height); with `firstOnly`, only
// its first one.
void appendLines(const FlowItem &item, bool firstOnly, QAbstractTextDocumentLayout *docLayout,
                 std::vector<LineBox> &out)
{
    if (item.couplet) {
        const QRectF r = docLayout->frameBoundingRect(item.couplet);
        out.push_back({r.top(), r.bottom()});
        return;
    }
    const QTextLayout *layout = item.block.layout();
    const qreal y = layout->position().y();
    const int count = firstOnly ? std::min(1, layout->lineCount()) : layout->lineCount();
    for (int i = 0; i < count; ++i) {
        const QTextLine line = layout->lineAt(i);
        out.push_back({y + line.y(), y + line.y() + line.height()});
    }
}

// Moves every run of lines the document asks to keep on one page, and that the
// layout split over two, to the top of the next page, by a page break before
// its first paragraph. A run is a paragraph marked keep-lines-together or a
// couplet, or a chain of paragraphs each marked keep-with-next together with
// the paragraph or couplet that ends the chain (all of it when that one keeps
// its lines together, else its first line, so a heading never ends a page). A
// run taller than a page is left to break where the layout breaks it: moving
// it would only leave a page half empty and split it all the same.
//
// Only the paragraphs and couplets of the document's own flow take part; any
// other table ends a chain, and its rows break as the layout breaks them.
// Each item gets at most one such break, so this ends after one pass.
void keepRunsTogether(QTextDocument &doc)
{
    const qreal pageHeight = doc.pageSize().height();
    if (!(pageHeight > 0))
        return;
    QAbstractTextDocumentLayout *layout = doc.documentLayout();
    const auto pageOf = [pageHeight](qreal y) { return std::floor(y / pageHeight); };

    std::vector<FlowItem> flow;
    for (auto it = doc.rootFrame()->begin(); !it.atEnd(); ++it) {
        if (QTextFrame *frame = it.currentFrame()) {
            auto *table = qobject_cast<QTextTable *>(frame);
            flow.push_back(
                {QTextBlock(), table && table->format().boolProperty(CoupletProperty) ? table : nullptr});
        } else {
            flow.push_back({it.currentBlock()});
        }
    }

    std::vector<LineBox> lines;
    for (size_t i = 0; i < flow.size();) {
        if (!flow[i].isValid()) {
            ++i;
            continue;
        }
        size_t last = i;
        while (last + 1 < flow.size() && flow[last + 1].isValid() && flow[last].has(KeepWithNext))
            ++last;
        const size_t first = i;
        i = last + 1;
        if (last == first && !flow[first].has(KeepLinesTogether))
            continue;
        if (first == 0)
            continue; // a break before the first paragraph would only add an empty page

        flow[last].layOut(layout);
        lines.clear();
        for (size_t b = first; b <= last; ++b)
            appendLines(flow[b], b == last && last != first && !flow[last].has(KeepLinesTogether), layout,
                        lines);
        if (lines.empty())
            continue;
        const auto atPageTop = [&](qreal y) { return y - pageOf(y) * pageHeight < 0.5; };
        const qreal top = lines.front().top;
        if (pageOf(top) == pageOf(lines.back().bottom - 0.01) || atPageTop(top)
            || atPageTop(flow[first].top(layout)))
            continue; // on one page already, or at the top of one: nothing to gain

        // The run's height unbroken: where the layout pushed a line on to the
        // next page, that line's own height stands in for the distance the
        // push made.
        qreal height = 0;
        for (size_t k = 0; k < lines.size(); ++k) {
            if (k + 1 < lines.size() && pageOf(lines[k + 1].top) == pageOf(lines[k].top)) {
                height += lines[k + 1].top - lines[k].top;
                continue;
            }
            height += lines[k].bottom - lines[k].top;
        }
        if (height > pageHeight)
            continue;

        flow[first].breakBefore();
        // The layout answers a format change by laying out the changed block
        // and moving the ones after it as they were, which keeps their old
        // page breaks; everything after the break is laid out again instead.
        const int from = flow[first].position();
        doc.markContentsDirty(from, doc.characterCount() - from);
    }
}

void drawPage(QPainter &painter, QTextDocument &copy, int page, const QRect &rect, const QRect &paper)
{
    const qreal top = qreal(page) * rect.height();
    painter.save();
    painter.translate(rect.left(), rect.top() - top);
    // Clip to this page's slice of the layout vertically, so the next page's
    // first line is not drawn here too, and to the paper horizontally, so a
    // glyph wider than the rectangle is still printed where the paper allows.
    const QRectF view(paper.left() - rect.left(), top, paper.width(), rect.height());
    painter.setClipRect(view);
    QAbstractTextDocumentLayout::PaintContext context;
    // The layout draws every line that touches its clip, and a page's lines
    // end exactly where the next page's begin: without this inset the last
    // line of one page would also be drawn, clipped away but still in the
    // PDF's text, at the top of the next.
    context.clip = view.adjusted(0, 1, 0, -1);
    context.palette.setColor(QPalette::Text, Qt::black);
    copy.documentLayout()->draw(&painter, context);
    painter.restore();
}

} // namespace

QRect fitToPaper(const QRect &rect, const QRect &paper)
{
    if (paper.isEmpty())
        return rect;
    int left, right, top, bottom;
    // Edges as exclusive coordinates, so widths come out exact.
    fitAxis(rect.left(), rect.left() + rect.width(), paper.left(), paper.left() + paper.width(), left, right);
    fitAxis(rect.top(), rect.top() + rect.height(), paper.top(), paper.top() + paper.height(), top, bottom);
    return QRect(left, top, right - left, bottom - top);
}

QRect centredOnPaper(const QSize &size, const QRect &paper)
{
    return QRect(paper.left() + (paper.width() - size.width()) / 2,
                 paper.top() + (paper.height() - size.height()) / 2, size.width(), size.height());
}

QString runningHeadOf(const QTextDocument &doc)
{
    const QString heading = poemHeading(doc);
    if (!heading.isEmpty())
        return heading;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next())
        if (const QString t = b.text().trimmed(); !t.isEmpty())
            return t.left(120);
    return {};
}

namespace {

// The page's number below the text and its running head above it.
void drawFurniture(QPainter &painter, const QFont &font, int page, const QRect &rect, qreal line, qreal gap,
                   const PageFurniture &furniture)
{
    const QString number = rtf::numberText(
        page + 1, furniture.persianDigits ? rtf::NumberStyle::Persian : rtf::NumberStyle::Arabic);
    painter.save();
    painter.setFont(font);
    painter.setPen(Qt::black);
    QTextOption centred(Qt::AlignHCenter | Qt::AlignVCenter);
    centred.setTextDirection(Qt::RightToLeft);
    if (!furniture.runningHead.isEmpty())
        painter.drawText(QRectF(rect.left(), rect.top() - gap - line, rect.width(), line),
                         furniture.runningHead, centred);
    if (furniture.numbered)
        painter.drawText(QRectF(rect.left(), rect.bottom() + 1 + gap, rect.width(), line), number, centred);
    painter.restore();
}

} // namespace

PrintResult printDocument(const QTextDocument &doc, QPrinter &printer, const QRect &pageRectPx,
                          const QString &title, const std::function<void()> &betweenPages,
                          const PageFurniture &furniture)
{
    printer.setDocName(title);
    QPainter painter;
    if (!painter.begin(&printer))
        return PrintResult::CouldNotStart;

    // The painter's origin is where the printer's paintable area starts.
    const QRect paper(0, 0, printer.width(), printer.height());
    QRect rect = fitToPaper(pageRectPx, paper);
    // Room for the running head and the page number, taken from the text's
    // rectangle at both ends alike where the paper has none beside it.
    const QFont furnitureFont = bookFont(10);
    const qreal line = QFontMetricsF(furnitureFont, &printer).height();
    const qreal gap = line / 2;
    const int room = std::min(rect.top() - paper.top(), paper.bottom() - rect.bottom());
    const bool furnished = furniture.numbered || !furniture.runningHead.isEmpty();
    if (const int need = int(std::ceil(line + gap)); furnished && room < need && rect.height() > 4 * need)
        rect.adjust(0, need - room, 0, -(need - room));
    std::unique_ptr<QTextDocument> copy = layoutForPrinting(doc, printer, rect.size());

    // pageCount() is at least 1, so an empty document gives one empty page; it
    // is fixed before drawing starts, so the loop always ends.
    const int pages = std::max(1, copy->pageCount());
    for (int page = 0; page < pages; ++page) {
        if (page > 0 && !printer.newPage())
            break;
        drawPage(painter, *copy, page, rect, paper);
        if (furnished)
            drawFurniture(painter, furnitureFont, page, rect, line, gap, furniture);
        if (betweenPages)
            betweenPages();
    }
    painter.end();
    return PrintResult::Printed;
}

} // namespace richtext
