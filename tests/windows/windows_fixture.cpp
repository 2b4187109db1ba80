/*
 * Turns a short description of a book into an installed package and runs the windows over it for
 * one test. Text is encoded to code page 1256, wrapped as RTF and gathered with the contents lines
 * and pictures into package entries, which are installed before any window is created. The windows
 * live in global pointers, so TearDown clears them for the next test. Recorded boxes pile up until
 * takeBoxes empties them.
 */
#include "windows_fixture.h"

#include "richtext/codepage.h"

#include <stdexcept>

namespace winfixture {

QByteArray cp1256(const QString &text)
{
    QByteArray bytes = richtext::encodeCodePage(text, 1256);
    // The encoder writes '?' for a letter outside the code page; a fixture
    // must not have one.
    if (richtext::decodeCodePage(bytes, 1256) != text)
        throw std::runtime_error("fixture text outside code page 1256");
    return bytes;
}

QByteArray rtfChapter(const QString &text)
{
    // The space that ends the header only delimits the last control word, so the chapter's text
    // starts at offset 0.
    QByteArray rtf = "{\\rtf1\\ansi\\ansicpg1256\\deff0{\\fonttbl{\\f0\\fnil\\fcharset178 B Zar;}}"
                     "\\viewkind4\\uc1\\pard\\rtlpar\\f0\\fs26 ";
    const QByteArray bytes = cp1256(text);
    for (char c : bytes) {
        // Plain char may be signed, and a negative value would miss the 0x80 test. Arabic yeh,
        // byte 0xED, becomes \'ed here.
        const auto u = static_cast<unsigned char>(c);
        if (u == '\n')
            rtf += "\\par\r\n";
        else if (u >= 0x80)
            rtf += "\\'" + QByteArray::number(u, 16).rightJustified(2, '0');
        else if (u == '\\' || u == '{' || u == '}')
            rtf += '\\' + QByteArray(1, c);
        else
            rtf += c;
    }
    // No final paragraph mark: the last character of the text is the chapter's own.
    rtf += "}\r\n";
    return rtf;
}

std::vector<content::NewEntry> entries(const Book &book)
{
    std::vector<content::NewEntry> out;
    QByteArray contents;
    for (int n = 1; n <= book.chapters.size(); ++n) {
        const QString title = n <= book.titles.size() ? book.titles[n - 1] : defaultTitle(n);
        // A chapter with empty text still gets its contents line but no entry, so the chapters
        // after it keep their numbers.
        contents += cp1256(title) + "\r\n";
        const QString &text = book.chapters[n - 1];
        if (!text.isEmpty())
            out.push_back(content::chapterEntry(n, rtfChapter(text)));
    }
    out.push_back({"txt", "text1", 1025, contents});
    if (book.pictures) {
        out.push_back({"jpg", "image3", 1025, testing_shell::jpeg({640, 251}, QColor(0x203040))});
        out.push_back({"jpg", "image4", 1025, testing_shell::jpeg({800, 600}, QColor(0x304020))});
        out.push_back({"jpg", "image6", 1025, testing_shell::jpeg({560, 400}, QColor(0x203020))});
        // The fourth picture needs both the pictures flag and a page.
        if (!book.page.isEmpty())
            out.push_back({"jpg", "image5", 1025, testing_shell::jpeg({800, 600}, QColor(0x402030))});
    }
    if (!book.page.isEmpty())
        out.push_back({"htm", "first1", 1025, book.page});
    if (!book.info.isEmpty())
        out.push_back({"INFO", "BOOK", 0, book.info});
    return out;
}

void install(const Book &book)
{
    testing_shell::installPackage(entries(book));
}

} // namespace winfixture

#include "windows/book.h"
#include "windows/bookmarks.h"
#include "windows/html.h"
#include "windows/search.h"
#include "windows/work.h"

#include <QTest>

namespace winfixture {

QString defaultTitle(int chapter)
{
    return QStringLiteral("%1.\tChapter %1").arg(chapter);
}

void WindowsTest::open(const Book &book)
{
    install(book);
    createWindows();
}

void WindowsTest::openPackage(const QString &path)
{
    content::installBookPackage(content::Package::fromAnyFile(path));
    createWindows();
}

void WindowsTest::createWindows()
{
    // Set before the first window is built, so TearDown still deletes the finished ones if a later
    // constructor throws.
    m_open = true;
    windows::Form1 = new windows::TForm1;
    windows::bookf = new windows::Tbookf;
    windows::htmlf = new windows::Thtmlf;
    windows::searchf = new windows::Tsearchf;
    windows::bookmarksf = new windows::Tbookmarksf;
}

void WindowsTest::TearDown()
{
    if (!m_open)
        return;
    // Reverse order of creation. Each global is null before its window's destructor runs.
    delete std::exchange(windows::bookmarksf, nullptr);
    delete std::exchange(windows::searchf, nullptr);
    delete std::exchange(windows::htmlf, nullptr);
    delete std::exchange(windows::bookf, nullptr);
    delete std::exchange(windows::Form1, nullptr);
}

std::vector<app::Box> WindowsTest::takeBoxes()
{
    const QList<app::Box> boxes = std::exchange(m_boxes.boxes, {});
    return {boxes.cbegin(), boxes.cend()};
}

void WindowsTest::pressKeyOn(QWidget *window, const char *control, Qt::Key key,
                             Qt::KeyboardModifiers modifiers)
{
    auto *focus = window->findChild<QWidget *>(QString::fromLatin1(control));
    // A failed ASSERT returns from this helper only; the caller has to wrap the call in
    // ASSERT_NO_FATAL_FAILURE to stop as well.
    ASSERT_TRUE(focus) << control;
    focus->setFocus(Qt::TabFocusReason);
    QTest::keyClick(focus, key, modifiers);
}

void WindowsTest::expectAfterKey(QWidget *window, bool open, const char *focusAfter, size_t boxes)
{
    EXPECT_EQ(window->isVisible(), open);
    if (focusAfter) {
        ASSERT_TRUE(window->focusWidget());
        EXPECT_EQ(window->focusWidget()->objectName(), QString::fromLatin1(focusAfter));
    }
    // Counts every box since the last take, including any raised before the key, and leaves none
    // for a later takeBoxes.
    EXPECT_EQ(takeBoxes().size(), boxes);
}

} // namespace winfixture
