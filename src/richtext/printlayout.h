#pragma once
// Laying a document out on printer pages within a fixed rectangle.

#include <QRect>
#include <QString>
#include <functional>
#include <memory>

class QTextDocument;
class QPrinter;

namespace richtext {

enum class PrintResult {
    Printed,
    CouldNotStart, // the printer refused the job before the first page
};

// Prints `doc` on `printer` as one job titled `title`: pages laid out within
// `pageRectPx` (printer pixels, relative to the printer's painting origin),
// page after page until every character is printed. An empty document gives
// one empty page. `doc` itself is not touched: a copy is laid out for the
// printer, so a document shown on screen keeps its layout.
//
// Where `pageRectPx` runs past the area the printer can paint, its far edges
// are pulled in so that nothing falls off the paper (see fitToPaper).
//
// `betweenPages` runs after each page has been drawn; the print layer uses it
// to keep window messages flowing while a long job is being produced.
//
// With `furniture`, every page carries its number, centred below the text,
// and the running head, centred above it. Where the paper leaves no room for them beside the
// rectangle, the rectangle gives up the room at its top and bottom alike, so
// it stays centred and they never overlap its text.
struct PageFurniture {
    bool numbered = false;      // the page's number below the text
    QString runningHead;        // above it; empty: none
    bool persianDigits = false; // page numbers in Persian digits
};
PrintResult printDocument(const QTextDocument &doc, QPrinter &printer, const QRect &pageRectPx,
                          const QString &title, const std::function<void()> &betweenPages = {},
                          const PageFurniture &furniture = {});

// The heading a chapter's printed pages carry: its poem's heading (the last
// paragraph before its first couplet), else its first paragraph with text.
QString runningHeadOf(const QTextDocument &doc);

// The copy of `doc` that printDocument draws: measured at the printer's
// resolution, wrapped at the page's width and broken into pages of its
// height, each run of paragraphs the document asks to keep on one page moved
// to the next page where the page's end would split it.
std::unique_ptr<QTextDocument> layoutForPrinting(const QTextDocument &doc, QPrinter &printer,
                                                 const QSize &pageSize);

// The rectangle text is laid out in on a page of `paper` (the printable area in
// the same coordinates): `rect` itself where it fits; where it runs past the
// right or bottom edge, that edge is moved in to leave the same margin as the
// left or top one (or, if that leaves nothing, to the paper's edge). A rect
// starting outside the paper starts at the paper's edge instead.
QRect fitToPaper(const QRect &rect, const QRect &paper);

// A rectangle of `size` placed so that it sits centred on `paper` (the whole
// sheet, in the coordinates the rectangle is wanted in): the margins left and
// right are equal, and so are those at the top and bottom. Where the sheet is
// smaller than `size` the rectangle overhangs it equally on both sides;
// fitToPaper then pulls it in.
QRect centredOnPaper(const QSize &size, const QRect &paper);

} // namespace richtext
