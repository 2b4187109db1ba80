#pragma once
// Small books for the reader, search and page-viewer tests: real zlib chapter
// streams, real JPEG pictures, a code-page-1256 contents text with CR LF lines,
// packed with the package writer and installed as the running book.

#include "content/package.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <vector>

namespace winfixture {

// Code page 1256 bytes of `text` (letters outside it are an error in a fixture).
QByteArray cp1256(const QString &text);
// An RTF chapter in code page 1256: one paragraph per "\n" of `text`.
QByteArray rtfChapter(const QString &text);

struct Book {
    QStringList chapters{}; // chapter n is chapters[n - 1]; empty string = chapter missing
    QStringList titles{};   // contents lines; defaults to "n.\tChapter n"
    bool pictures = true;   // image3, image4, image6 (and image5 when page is set)
    QByteArray page{};      // "first1" htm when not empty
    QByteArray info{};      // the book's metadata ("BOOK" of type "INFO") when not empty
};

std::vector<content::NewEntry> entries(const Book &book);
// Builds the package and installs it as the book of this process.
void install(const Book &book);

} // namespace winfixture

#include "app/errorbox.h"
#include "fixture.h"

#include <gtest/gtest.h>

namespace winfixture {

// Installs a book, creates Form1 and the reader, page viewer, search and
// bookmarks windows in their start-up order, and records every message and
// error box in place of showing it.
class WindowsTest : public ::testing::Test {
protected:
    void TearDown() override;

    // Creates the windows over `book`; call once per test, first.
    void open(const Book &book);
    // The same over a package file (the real book).
    void openPackage(const QString &path);
    // The same over the book installed now (one a test packed itself, or the
    // one a bound program carries).
    void createWindows();

    // Messages shown since the last call, and forgets them.
    std::vector<app::Box> takeBoxes();

    // A row of a window's key table: gives the control of `window` named
    // `control` the focus, as Tab would, and presses the key there.
    static void pressKeyOn(QWidget *window, const char *control, Qt::Key key,
                           Qt::KeyboardModifiers modifiers);
    // What every row checks after its key: the window open or closed, the
    // control that has the focus (nullptr: not checked), the messages shown.
    void expectAfterKey(QWidget *window, bool open, const char *focusAfter, size_t boxes);

private:
    // A scratch base of our own: never the user's, never another test's.
    testing_shell::ScratchBase m_scratch;
    testing_shell::BoxRecorder m_boxes;
    bool m_open = false;
};

// "n.\tChapter n" lines for n = 1..count, as Book's default titles.
QString defaultTitle(int chapter);

} // namespace winfixture
