#include "richtext/printlayout.h"

#include <QAbstractTextDocumentLayout>
#include <QPainter>
#include <QPrinter>
#include <QTextDocument>
#include <QTextOption>

#include <algorithm>
#include <memory>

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

// The copy that is laid out for the printer: measured at the printer's
// resolution, wrapped at the rectangle's width, broken into pages of its height.
std::unique_ptr<QTextDocument> layoutCopy(const QTextDocument &doc, QPrinter &printer, const QSize &pageSize)
{
    std::unique_ptr<QTextDocument> copy(doc.clone());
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
    copy->setPageSize(pageSize);
    return copy;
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

PrintResult printDocument(const QTextDocument &doc, QPrinter &printer, const QRect &pageRectPx, const QString &title,
                          const std::function<void()> &betweenPages)
{
    printer.setDocName(title);
    QPainter painter;
    if (!painter.begin(&printer))
        return PrintResult::CouldNotStart;

    // The painter's origin is where the printer's paintable area starts.
    const QRect paper(0, 0, printer.width(), printer.height());
    const QRect rect = fitToPaper(pageRectPx, paper);
    std::unique_ptr<QTextDocument> copy = layoutCopy(doc, printer, rect.size());

    // pageCount() is at least 1, so an empty document gives one empty page; it
    // is fixed before drawing starts, so the loop always ends.
    const int pages = std::max(1, copy->pageCount());
    for (int page = 0; page < pages; ++page) {
        if (page > 0 && !printer.newPage())
            break;
        drawPage(painter, *copy, page, rect, paper);
        if (betweenPages)
            betweenPages();
    }
    painter.end();
    return PrintResult::Printed;
}

} // namespace richtext
