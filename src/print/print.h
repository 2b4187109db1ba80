#pragma once
// Printing straight to the default printer: fixed page rectangle, one job per
// document titled "print", no dialog.

#include <QRect>
#include <QString>

#include <functional>

namespace richtext {
class RichEdit;
}

namespace print {

// The three errors a job can meet as it starts, as the error box shows them:
// in the interface's Persian, and beneath it in the framework's English words.
namespace errors {
inline const QString noDefaultPrinter = QStringLiteral(
    "هیچ چاپگر پیش‌فرضی انتخاب نشده است.\nThere is no default printer currently selected");
inline const QString printerNotValid =
    QStringLiteral("چاپگر انتخاب‌شده معتبر نیست.\nPrinter selected is not valid");
inline const QString printingInProgress = QStringLiteral("چاپ دیگری در جریان است.\nPrinting in progress");
} // namespace errors

// Left 100, top 100, right 4300, bottom 6400, in printer pixels: the size of
// the area a page is laid out in. Printing places it centred on the sheet
// (see print.cpp).
inline constexpr QRect kPageRect{QPoint(100, 100), QPoint(4300 - 1, 6400 - 1)};

// Prints the control's whole content as one job titled "print" on the default
// printer, laid out in an area of kPageRect's size (at 600 printer pixels to
// the inch) centred on the sheet, on a copy, so the control's own layout is
// left alone. Throws content::Failure for no default printer, a printer that
// is not valid, or a print already in progress (the errors above); nothing is
// sent for that job. Window messages keep being dispatched between pages.
void PrintRichText(richtext::RichEdit &control);

// The whole book: refused at once while a print runs (nothing staged, the
// document untouched); otherwise for chapter 1..chapterCount stage it into
// 5.rtf, load it into `printDocument`, print it, delete 5.rtf. The printer is
// looked up when the first job starts and kept for the rest of the book. A
// failure (printer or staging) stops the run and leaves 5.rtf on disk; what
// was sent stays sent.
void PrintBook(richtext::RichEdit &printDocument, int chapterCount);

// True while a print job is being sent.
bool printing();

// Runs `action` now when no print is running; otherwise once the running
// print has returned to the event loop (also when it ended with an error),
// looking again then, so a print started meanwhile is waited for too.
void whenNotPrinting(std::function<void()> action);

} // namespace print
