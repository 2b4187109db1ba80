#pragma once
// How a Persian book's code page 1256 strings are shown.
//
// Code page 1256 has only the Arabic yeh and kaf (U+064A, U+0643), which the
// Persian typeface draws in their Arabic forms (a yeh with two dots below,
// "الساقي"); a Persian book's contents lines and the program's own messages
// stored in that code page are shown, and named for screen readers, with the
// Persian letters (U+06CC, U+06A9) and Persian digits. What is stored, and
// what is composed from it (a result line's text, a message as the program
// holds it), stays as it is: only what reaches the screen changes.

#include "content/bookinfo.h"

#include <QString>

namespace content {

// `text` as a book in `persian` shows it (unchanged for any other book).
QString shownText(const QString &text, bool persian);
// The same for the running book (its metadata says whether it is Persian).
QString shownText(const QString &text);

// Whether the running program's book declares itself Persian (false for a
// program without a book).
bool persianBook();

// ASCII digits as Persian digits.
QString persianDigits(QString text);

// The line that follows copied couplets: "— AUTHOR، HEADING، بیت N" (or
// "بیت N–M" for several), in Persian digits for a Persian book. Without an
// author the line begins with the heading.
QString coupletReference(const BookInfo &info, const QString &heading, int first, int last);

} // namespace content
