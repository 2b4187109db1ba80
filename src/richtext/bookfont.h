#pragma once
// The book's typeface: Amiri, a free Naskh font (SIL Open Font License 1.1,
// Khaled Hosny), carried inside the program so Persian text is shaped the
// same on every system. Its Latin letters are a matching serif.

#include <QFont>
#include <QString>

namespace richtext {

// The family name to use for the book's text (and for lists showing it).
// Registers the embedded fonts on first use, and makes "B Zar", the body font
// the book's word processor names, resolve to them; needs a QGuiApplication.
QString bookFontFamily();

// bookFontFamily() at the given point size.
QFont bookFont(qreal pointSize = 14);

} // namespace richtext
