#pragma once
// Printing straight to the default printer: fixed page rectangle, one job per
// document titled "print", no dialog.

#include <QRect>

namespace richtext { class RichEdit; }

namespace print {

// Left 100, top 100, right 4300, bottom 6400, in printer pixels.
inline constexpr QRect kPageRect{QPoint(100, 100), QPoint(4300 - 1, 6400 - 1)};

// Prints the control's whole content as one job titled "print" on the default
// printer. Throws content::Failure for no default printer, a printer that is
// not valid, or a print already in progress (nothing sent for that job).
// Window messages keep being dispatched while the job spools.
void PrintRichText(richtext::RichEdit &control);

// The whole book: for chapter 1..chapterCount stage it into 5.rtf, load it
// into `printDocument`, print it, delete 5.rtf. A failure stops the run and
// leaves 5.rtf on disk; what was sent stays sent.
void PrintBook(richtext::RichEdit &printDocument, int chapterCount);

// True while a print job is being sent.
bool printing();

} // namespace print
