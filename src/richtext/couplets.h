#pragma once
// Couplets side by side: the layout of a built document's couplets for the
// width its text is given.
//
// A couplet is a borderless two-cell right-to-left table row of its own (see
// CoupletProperty): the first hemistich on the right, the second on the left,
// in two columns of equal width set from the longest hemistich of the
// document, each hemistich spread to its column by widening the spaces
// between its words (no tatweel goes into the text), with a gap between the
// columns. Where a column cannot hold one of its hemistichs, the couplet is
// stacked instead: its hemistichs centred one under the other, as the two
// rows of a one-column table. Both shapes hold the same characters in the
// same order of the text (PositionMap), so positions never change; only the
// document's own positions inside a couplet do.

#include <QString>
#include <QStringView>

#include <vector>

class QTextDocument;

namespace richtext {

// Lays the couplets of `doc` out for a text area `width` wide, in the units
// of the document's layout (its paint device's pixels). True when a couplet
// changed its shape: the document's positions inside it moved, so a
// PositionMap made before is out of date.
bool fitCouplets(QTextDocument &doc, double width);

// The plain text copy gives of a span of the text sequence (RichEdit::text):
// note marks left out (with the space after a note's own number), each
// paragraph, line and table cell (a hemistich) on a line of its own, and a
// blank line after a table (a couplet, which is a table of its own).
QString copyText(QStringView span);

// The couplets of a built document in order, as spans of the text measure
// (a couplet's table covers the same span in both measures).
struct CoupletSpan {
    int start = 0, end = 0;
};
std::vector<CoupletSpan> coupletSpans(const QTextDocument &doc);

// The poem's heading: the last paragraph with text before its first couplet;
// empty without couplets.
QString poemHeading(const QTextDocument &doc);

} // namespace richtext
