#pragma once
// Enlarging or shrinking a built document's text for the screen.
//
// A chapter's sizes come from the file, run by run, so the document's default
// font (what a zoom of the text control changes) leaves them as they are.
// Scaling rewrites every run's size from the size it was built with, which
// each run keeps, so scales never compound and 1 gives the book's own sizes
// back (what printing uses). Only formats change: the character sequence,
// and with it every position, stays as it is.

class QTextDocument;

namespace richtext {

// Sets every run's font size, the default font's, the fixed and minimum line
// heights and the pictures' shown sizes to `factor` times the size the
// document was built with.
void scaleText(QTextDocument &document, double factor);

} // namespace richtext
