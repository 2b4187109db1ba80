#pragma once
// Small books made in memory for the print tests, installed as the program's
// book, and a scratch folder of the test's own.

#include "pdfcheck.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <vector>

namespace printtest {

// Installs a book whose chapter n is chapters[n-1].
void installBook(const std::vector<QByteArray> &chapters);

// An RTF chapter of `lines` numbered paragraphs ("L0001 ..."), long enough to
// need several pages from about 60 lines on.
QByteArray numberedChapter(int lines);

// A Latin chapter set the way the book sets a poem. Sections of a heading
// ("H01 ...") and a title ("T01 ..."), then couplets of two lines, one
// paragraph each ("C001a ..." \line "C001b ..."); before each section a few
// filler paragraphs ("F001 ...", a different number each time) move the
// headings over every height of a page. With `marked` the heading and title
// ask to be kept with the next paragraph (\keepn) and each couplet to keep its
// lines together (\keep), as the book's chapters do; without, nothing is asked.
// With `tableRows` each couplet is a row of a right-to-left table of its own,
// too long to stand side by side: with `marked` a borderless couplet, without
// a table with borders, which is no couplet.
QByteArray keptChapter(bool marked, int sections = 40, bool tableRows = false);

// Where keptChapter's rules were broken in a print of it: `text` is the
// chapter's text, `pages` the printed PDF's, `area` where text can be seen on
// a page (points): the layout also writes the line just past a page's edge
// into the page, clipped away, so words outside it are not on the paper.
struct KeepCheck {
    QStringList missing;          // labels printed other than exactly once
    QStringList splitCouplets;    // "C001": its two lines on two pages
    QStringList strandedHeadings; // "H01": not on the page of its title and first couplet
};
KeepCheck checkKeeps(const QString &text, const std::vector<PdfPage> &pages, const QRectF &area);

// A file of the shared RTF corpus; empty when the corpus is not there.
QByteArray corpusFile(const QString &name);

// Points the scratch folder at a fresh temporary base for the test's life.
class ScratchBase {
public:
    ScratchBase();
    ~ScratchBase();
    bool valid() const { return m_dir.isValid(); }

private:
    QTemporaryDir m_dir;
};

} // namespace printtest
