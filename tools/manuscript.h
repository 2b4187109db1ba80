#pragma once
// bookpack make: from a publisher's manuscript (chapters as RTF files and a
// book.ini) to the files of a book (chapters, contents text, pictures,
// metadata), with the checks that tell the publisher what the reader will
// make of it.

#include "content/bookinfo.h"
#include "content/package.h"

#include <QByteArray>
#include <QString>
#include <vector>

namespace bookpack {

// What the checks found. A refusal stops the book; a warning is reported
// and the book is made all the same.
struct Finding {
    bool refusal = false;
    QString place; // "book.ini", "chapter 3 (c.rtf), line 2", "image2.jpg"
    QString message;
};

struct Report {
    std::vector<Finding> findings;
    QStringList fixes; // what --fix changed, by chapter
    QStringList notes; // what was written otherwise than given, neither warning nor refusal

    void refuse(const QString &place, const QString &message) { findings.push_back({true, place, message}); }
    void warn(const QString &place, const QString &message) { findings.push_back({false, place, message}); }
    bool refused() const;
    // 0 clean, 1 refused, 3 made with warnings.
    int exitCode() const;
    // One line each: "fixed: ...", "note: ...", then the findings as
    // "refused: PLACE: MESSAGE" or "warning: ...".
    QString text() const;
};

struct MakeOptions {
    bool fix = false; // correct the fixable proofreading findings in what is made
};

struct MadeChapter {
    QString file;  // the manuscript's file name
    QString title; // the contents list's entry
    QByteArray rtf;
    QByteArray contentsLine; // the title's line of the contents text; empty for a refused chapter
};

struct MadePicture {
    QString name; // "image1", "image1@2x"
    QByteArray jpeg;
    bool painted = false; // painted for the book, not the publisher's own
};

// A book made from a manuscript: what bookpack build takes from a book
// folder, and what a package stores.
struct MadeBook {
    content::BookInfo info;
    std::vector<MadeChapter> chapters;
    QByteArray contents; // code page 1256, CR LF between lines
    std::vector<MadePicture> pictures;
    QByteArray page; // the page viewer's page, when the metadata names one
};

// Reads and checks the manuscript in `folder`. What is refused is in the
// report; the book is complete only when nothing was refused. Needs a
// QGuiApplication (the pictures are painted).
MadeBook makeBook(const QString &folder, const MakeOptions &options, Report &report);

// The book as package entries, in a fixed order.
std::vector<content::NewEntry> packageEntries(const MadeBook &book);
// The book as a book folder: chapters/N.rtf, contents.txt, imageK.jpg,
// first1.htm, book.ini. Chapter files of another book there are removed
// first; other files are left alone. Throws content::Failure.
void writeBookFolder(const MadeBook &book, const QString &folder);

// One line of the contents text: "k.", TAB, the title, a trailing space.
// Persian and Arabic-Indic digits are written as ASCII digits
// (`digitsAsAscii` then true). Throws content::Failure naming the
// character the code page cannot hold.
QByteArray contentsLine(int chapter, const QString &title, bool *digitsAsAscii = nullptr);

// Sorts file names as a reader of a list expects: numbers in them by value
// ("2.rtf" before "10.rtf").
bool naturalLess(const QString &a, const QString &b);

} // namespace bookpack
