#pragma once
// Small books made in memory for the print tests, installed as the program's
// book, and a scratch folder of the test's own.

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>
#include <vector>

namespace printtest {

// Installs a book whose chapter n is chapters[n-1].
void installBook(const std::vector<QByteArray> &chapters);

// An RTF chapter of `lines` numbered paragraphs ("L0001 ..."), long enough to
// need several pages from about 60 lines on.
QByteArray numberedChapter(int lines);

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
