#pragma once
// Reading printed PDFs back (poppler's pdftotext) and comparing their text
// with what was meant to be printed.

#include <QRectF>
#include <QString>
#include <QStringList>
#include <vector>

namespace printtest {

struct PdfWord {
    QString text;
    QRectF box; // points, origin at the page's top left
};

struct PdfPage {
    QSizeF size; // points
    std::vector<PdfWord> words;
    QString text() const; // the words, space-separated, in extraction order
};

// True when pdftotext can be run.
bool havePdfTools();

// The pages of a PDF with their words and where they stand. Empty when the
// file cannot be read as a PDF.
std::vector<PdfPage> readPdf(const QString &pdfPath);
QString allText(const std::vector<PdfPage> &pages);

// Words for comparison: NFKC (Arabic presentation forms become letters), the
// Arabic yeh and kaf taken as the Persian ones, joiners, tatweel and marks
// dropped, case folded; runs of letters and digits, cut where Latin letters
// are usually printed as one ligature glyph (see pdfcheck.cpp).
QStringList comparableWords(const QString &text);

// The printed text carries what was meant to be printed. Qt's PDFs map a
// glyph back to its character only through the font's character map, so the
// joined forms of Persian letters come out of text extraction as nothing;
// only letters standing alone (and digits) survive. So: every word without
// Arabic-script letters (Latin text, numbers) occurs in `printed` at least as
// often as in `expected`; of the Arabic-script text, the letters that did
// come through must all be letters of `expected`, and some must have come
// through where `expected` has any. `problems` gets the first few misses.
bool printedAllWords(const QString &expected, const QString &printed, QStringList *problems = nullptr);

} // namespace printtest

// Readable test failures for QString and lists of them.
#include <ostream>
inline void PrintTo(const QString &s, std::ostream *os)
{
    *os << '"' << s.toStdString() << '"';
}
