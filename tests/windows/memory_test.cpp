// The reader that remembers, over small books of its own and real files in a
// temporary XDG folder: continue reading in a later run, bookmarks, the way
// back, the fal, a poem by its number, and the hits of a search walked from
// the reader.

#include "windows_fixture.h"

#include "app/places.h"
#include "app/readingview.h"
#include "app/textsize.h"
#include "content/bookstate.h"
#include "content/statefiles.h"
#include "richtext/passages.h"
#include "richtext/richedit.h"
#include "windows/book.h"
#include "windows/bookmarks.h"
#include "windows/search.h"

#include <QAbstractTextDocumentLayout>
#include <QAction>
#include <QApplication>
#include <QFile>
#include <QInputDialog>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTest>
#include <QTextCursor>
#include <QTimer>

#include <set>

using windows::bookf;
using windows::bookmarksf;
using windows::searchf;

namespace {

// A poem of `couplets` numbered couplets, long enough to scroll.
QString poem(int chapter, int couplets)
{
    QStringList lines{QStringLiteral("غزل %1").arg(chapter)};
    for (int c = 1; c <= couplets; ++c)
        lines
            << QStringLiteral("بيت %1 از غزل %2 دل مي‌رود ز دستم").arg(c).arg(chapter);
    return lines.join(u'\n');
}

class MemoryTest : public winfixture::WindowsTest {
protected:
    void openBook(int chapters = 6, const QByteArray &info = {})
    {
        winfixture::Book book;
        for (int n = 1; n <= chapters; ++n)
            book.chapters << poem(n, 30);
        book.info = info;
        m_book = book;
        open(book);
    }
    // A later run of the program: the windows made anew over the same book
    // and the same state folders.
    void restart()
    {
        TearDown();
        open(m_book);
    }
    void clickRow(int row)
    {
        QListWidget *list = bookf->ListBox1;
        list->scrollToItem(list->item(row));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                          list->visualItemRect(list->item(row)).center());
    }
    // The index of the passage at the top of the reader's view.
    int topPassage()
    {
        const auto list = richtext::passages(*bookf->RichEdit1->formattedDocument());
        return richtext::passageAt(list, bookf->RichEdit1->topPosition());
    }
    // A press of the mouse's own back or forward button over the chapter.
    void mouseButton(Qt::MouseButton button)
    {
        QWidget *view = bookf->RichEdit1->viewport();
        const QPointF at(view->width() / 2.0, view->height() / 2.0);
        QMouseEvent press(QEvent::MouseButtonPress, at, view->mapToGlobal(at), button, button, {});
        QApplication::sendEvent(view, &press);
        QMouseEvent release(QEvent::MouseButtonRelease, at, view->mapToGlobal(at), button, {}, {});
        QApplication::sendEvent(view, &release);
    }
    int passageStart(int index)
    {
        return richtext::passages(*bookf->RichEdit1->formattedDocument())[std::size_t(index)].start;
    }

    winfixture::Book m_book;
};

TEST_F(MemoryTest, ContinueOpensWhereTheLastRunStoppedAtItsTextSize)
{
    openBook();
    EXPECT_FALSE(bookf->remembered()); // nothing yet: the entry does nothing
    EXPECT_FALSE(bookf->continueReading());

    bookf->Show();
    clickRow(4);
    bookf->TextSize->enlarge();
    bookf->TextSize->enlarge();
    const int size = bookf->TextSize->pixelSize();
    // The last couplet at the top, as far as the view scrolls.
    bookf->RichEdit1->scrollToTop(passageStart(30));
    const int top = topPassage();
    ASSERT_GT(top, 20);
    bookf->Close();

    restart();
    EXPECT_EQ(bookf->TextSize->pixelSize(), 13);
    ASSERT_TRUE(bookf->continueReading());
    bookf->Show();
    QTest::qWait(20);
    EXPECT_EQ(bookf->shownChapter(), 5);
    EXPECT_EQ(bookf->ListBox1->currentRow(), 4);
    EXPECT_EQ(bookf->TextSize->pixelSize(), size);
    EXPECT_EQ(topPassage(), top);
    EXPECT_TRUE(takeBoxes().empty());
}

// Closed while it reads in the reading view (the run ending, another window
// closing it), the reader is remembered where it read there, not where the
// window it comes back to shows the caret.
TEST_F(MemoryTest, ClosedInTheReadingViewItIsRememberedWhereItRead)
{
    openBook();
    bookf->Show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(bookf));
    clickRow(4);
    QTest::keyClick(bookf->RichEdit1, Qt::Key_F11);
    ASSERT_TRUE(bookf->ReadingView->active());
    bookf->RichEdit1->scrollToTop(passageStart(20));
    const int top = topPassage();
    ASSERT_GT(top, 2); // as far as the taller view scrolls; the caret is at 0
    bookf->Close();
    EXPECT_FALSE(bookf->ReadingView->active());
    ASSERT_TRUE(bookf->remembered());
    EXPECT_EQ(bookf->remembered()->at.chapter, 5);
    EXPECT_EQ(bookf->remembered()->at.passage, top);
    EXPECT_TRUE(takeBoxes().empty());
}

// A place in a chapter the book no longer has (a rebuilt book with fewer
// poems) is nothing to continue from.
TEST_F(MemoryTest, APlaceBeyondTheBooksChaptersIsNotContinued)
{
    openBook(3);
    content::saveResume(content::state::stateFolder(), {{4, 2, {}}, 0});
    EXPECT_FALSE(bookf->remembered());
    EXPECT_FALSE(bookf->continueReading());
    EXPECT_EQ(bookf->shownChapter(), 0);
    EXPECT_TRUE(takeBoxes().empty());
}

// A couplet clipped at the top is the place until more than half of it is
// above the view.
TEST_F(MemoryTest, ACoupletClippedAtTheTopIsReadPastOnlyWhenMostOfItIsGone)
{
    openBook();
    bookf->Show();
    clickRow(0);
    richtext::RichEdit &view = *bookf->RichEdit1;
    view.scrollToTop(passageStart(10));
    QScrollBar *bar = view.verticalScrollBar();
    const auto lineTop = [&view](int position) {
        QTextCursor cursor(view.document());
        cursor.setPosition(position);
        return view.cursorRect(cursor).top();
    };
    const int at = bar->value() + lineTop(passageStart(10)); // couplet 10's top at the view's
    const int height = lineTop(passageStart(11)) - lineTop(passageStart(10));
    ASSERT_GT(height, 8);
    for (const auto &[clipped, passage] : {std::pair{2, 10}, std::pair{height / 2 - 1, 10},
                                           std::pair{height / 2 + 2, 11}, std::pair{height - 1, 11}}) {
        bar->setValue(at + clipped);
        EXPECT_EQ(app::topPassagePosition(view), passageStart(passage)) << clipped << " of " << height;
    }
}

TEST_F(MemoryTest, TheWayBackWalksChaptersAndNotesVisitedByKeysAndMouseButtons)
{
    openBook();
    bookf->Show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(bookf));
    clickRow(2);
    clickRow(4);
    QTest::keyClick(bookf->RichEdit1, Qt::Key_Left, Qt::AltModifier);
    EXPECT_EQ(bookf->shownChapter(), 3);
    QTest::keyClick(bookf->RichEdit1, Qt::Key_Right, Qt::AltModifier);
    EXPECT_EQ(bookf->shownChapter(), 5);
    mouseButton(Qt::BackButton);
    EXPECT_EQ(bookf->shownChapter(), 3);
    mouseButton(Qt::ForwardButton);
    EXPECT_EQ(bookf->shownChapter(), 5);

    // Back returns to where the reader had scrolled, not to the start.
    bookf->RichEdit1->scrollToTop(passageStart(12));
    const int top = topPassage();
    bookf->openChapter(1);
    bookf->goBack();
    QTest::qWait(20);
    EXPECT_EQ(bookf->shownChapter(), 5);
    EXPECT_EQ(topPassage(), top);
}

TEST_F(MemoryTest, TheFalDrawsOnlyTheDeclaredPoemsAndNotAlwaysTheSame)
{
    openBook(6, "[book]\ntitle=t\nid=org.example.Test\nfal=2-5\n");
    std::set<int> drawn;
    for (int i = 0; i < 40; ++i) {
        ASSERT_TRUE(bookf->openFal());
        drawn.insert(bookf->shownChapter());
    }
    EXPECT_GE(*drawn.begin(), 2);
    EXPECT_LE(*drawn.rbegin(), 5);
    EXPECT_GT(drawn.size(), 1u);
}

TEST_F(MemoryTest, ABookWithoutMetadataHasNoFal)
{
    openBook();
    EXPECT_FALSE(bookf->openFal());
    EXPECT_EQ(bookf->shownChapter(), 0);
}

TEST_F(MemoryTest, ABookmarkSurvivesARestartAndOpensAtItsCouplet)
{
    openBook();
    bookf->Show();
    clickRow(3);
    bookf->RichEdit1->setSelStart(passageStart(17) + 3);
    QTest::keyClick(bookf->RichEdit1, Qt::Key_D, Qt::ControlModifier);
    bookf->Close();

    restart();
    QTimer::singleShot(0, bookmarksf, [] {
        ASSERT_EQ(bookmarksf->ListBox1->count(), 1);
        const QString line = bookmarksf->ListBox1->item(0)->text();
        EXPECT_TRUE(line.startsWith(winfixture::defaultTitle(4))) << line.toStdString();
        EXPECT_TRUE(line.contains(QStringLiteral("بيت 17 از غزل 4"))) << line.toStdString();
        QTest::keyClick(bookmarksf->ListBox1, Qt::Key_Return);
    });
    const auto key = bookmarksf->choose();
    ASSERT_TRUE(key);
    ASSERT_TRUE(bookf->openPassage(*key));
    bookf->Show();
    QTest::qWait(20);
    EXPECT_EQ(bookf->shownChapter(), 4);
    EXPECT_EQ(bookf->RichEdit1->selStart(), passageStart(17));
    EXPECT_EQ(topPassage(), 17);

    // The context menu offers to unmark the marked couplet, and does.
    emit bookf->PopupMenu1->aboutToShow();
    EXPECT_EQ(bookf->N2->text(), QStringLiteral("برداشتن نشانه"));
    bookf->N2->trigger();
    EXPECT_TRUE(content::BookmarkStore(content::state::dataFolder()).load().empty());
    emit bookf->PopupMenu1->aboutToShow();
    EXPECT_EQ(bookf->N2->text(), QStringLiteral("نشانه گذاشتن"));
    EXPECT_TRUE(takeBoxes().empty());
}

TEST_F(MemoryTest, ABookmarkWhoseCoupletIsGoneIsShownAsSuchAndNotMoved)
{
    openBook();
    content::BookmarkStore(content::state::dataFolder())
        .add({{2, 5, QStringLiteral("0000000000000000")}, QStringLiteral("بیتی که دیگر نیست")});
    QTimer::singleShot(0, bookmarksf, [this] {
        ASSERT_TRUE(QTest::qWaitForWindowActive(bookmarksf));
        ASSERT_EQ(bookmarksf->ListBox1->count(), 1);
        const QString line = bookmarksf->ListBox1->item(0)->text();
        EXPECT_TRUE(line.contains(QStringLiteral("بیتی که دیگر نیست")));
        EXPECT_TRUE(line.endsWith(windows::Tbookmarksf::notFoundMark()));
        QTest::keyClick(bookmarksf->ListBox1, Qt::Key_Return);
        const auto boxes = takeBoxes();
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].text, windows::Tbookmarksf::notFoundMark());
        EXPECT_FALSE(bookmarksf->Label6->isVisible());
        // Delete removes it, and the empty list says there is none.
        QTest::keyClick(bookmarksf->ListBox1, Qt::Key_Delete);
        EXPECT_EQ(bookmarksf->ListBox1->count(), 0);
        EXPECT_TRUE(bookmarksf->Label6->isVisible());
        EXPECT_EQ(bookmarksf->ListBox1->accessibleDescription(), windows::Tbookmarksf::emptyLine());
        bookmarksf->Label1Click();
    });
    EXPECT_FALSE(bookmarksf->choose());
    EXPECT_TRUE(content::BookmarkStore(content::state::dataFolder()).load().empty());
}

// The heading before a bookmark's words is its contents line as the reader's
// list shows it: in a Persian book with the Persian yeh and digits.
TEST_F(MemoryTest, ABookmarksHeadingIsShownAsTheContentsListShowsIt)
{
    const QString stored = QStringLiteral("1.\tغزل ساقي");
    open({.chapters = {poem(1, 3)},
          .titles = {stored},
          .info = "[book]\ntitle=t\nid=org.example.Test\nlanguage=fa\n"});
    const QString shown = bookf->ListBox1->item(0)->text();
    ASSERT_NE(shown, stored);
    content::BookmarkStore(content::state::dataFolder()).add({{1, 1, {}}, QStringLiteral("words")});
    QString line;
    QTimer::singleShot(0, bookmarksf, [&line] {
        if (bookmarksf->ListBox1->count() > 0)
            line = bookmarksf->ListBox1->item(0)->text();
        bookmarksf->Label1Click();
    });
    EXPECT_FALSE(bookmarksf->choose());
    EXPECT_TRUE(line.startsWith(shown + QStringLiteral(" — "))) << line.toStdString();
    EXPECT_TRUE(takeBoxes().empty());
}

TEST_F(MemoryTest, ABookmarkThatCannotBeSavedIsReportedInTheErrorBox)
{
    openBook();
    bookf->Show();
    clickRow(1);
    // A file where the data folder should be: nothing can be made there.
    const QString base = qEnvironmentVariable("XDG_DATA_HOME");
    QDir().mkpath(base);
    QFile blocker(base + u'/' + content::state::applicationId());
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    QTest::keyClick(bookf->RichEdit1, Qt::Key_D, Qt::ControlModifier);
    const auto boxes = takeBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].kind, app::BoxKind::Error);
    // Persian on its own line, the English reason beneath naming the folder.
    const QStringList lines = boxes[0].text.split(u'\n');
    ASSERT_EQ(lines.size(), 2) << boxes[0].text.toStdString();
    EXPECT_EQ(lines[0], QStringLiteral("نشانه ذخیره نشد."));
    EXPECT_TRUE(lines[1].startsWith(QStringLiteral("Cannot create "))) << lines[1].toStdString();
    // Leaving the reader, whose place cannot be saved either, says nothing.
    bookf->Close();
    EXPECT_TRUE(takeBoxes().empty());
}

TEST_F(MemoryTest, CtrlGOpensThePoemOfATypedNumberInPersianOrLatinDigits)
{
    openBook();
    bookf->Show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(bookf));
    for (const auto &[typed, chapter] :
         {std::pair{QStringLiteral("۳"), 3}, std::pair{QStringLiteral("6"), 6}}) {
        bookf->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(bookf));
        QTimer::singleShot(0, bookf, [typed = typed] {
            auto *dialog = bookf->findChild<QInputDialog *>(QStringLiteral("GoToChapter"));
            ASSERT_TRUE(dialog);
            dialog->setTextValue(typed);
            dialog->accept();
        });
        QTest::keyClick(bookf->RichEdit1, Qt::Key_G, Qt::ControlModifier);
        EXPECT_EQ(bookf->shownChapter(), chapter);
    }
    bookf->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(bookf));
    QTimer::singleShot(0, bookf, [] {
        auto *dialog = bookf->findChild<QInputDialog *>(QStringLiteral("GoToChapter"));
        ASSERT_TRUE(dialog);
        dialog->setTextValue(QStringLiteral("۷"));
        dialog->accept();
    });
    QTest::keyClick(bookf->RichEdit1, Qt::Key_G, Qt::ControlModifier);
    EXPECT_EQ(bookf->shownChapter(), 6);
    EXPECT_EQ(takeBoxes().size(), 1u);
}

TEST_F(MemoryTest, ASearchCountsItsHitsAndTheReaderWalksThemAcrossChapters)
{
    open({.chapters = {QStringLiteral("no hit"), QStringLiteral("ab xx ab\nyy ab"), QStringLiteral("zz"),
                       QStringLiteral("ab")}});
    searchf->Show();
    searchf->Edit1->setText(QStringLiteral("ab"));
    searchf->Button1Click();
    EXPECT_EQ(searchf->accessibleName(), QStringLiteral("جستجو — ۴ نتیجه"));
    EXPECT_TRUE(searchf->windowTitle().endsWith(QStringLiteral("جستجو — ۴ نتیجه")));
    EXPECT_EQ(windows::Tsearchf::countedName(1000, true), QStringLiteral("جستجو — ۱۰۰۰+ نتیجه"));

    searchf->ListBox1->setCurrentRow(1);
    searchf->ListBox1DblClick();
    EXPECT_EQ(bookf->shownChapter(), 2);
    EXPECT_EQ(bookf->RichEdit1->selStart(), 6);
    EXPECT_EQ(bookf->RichEdit1->extraSelections().size(), 3); // every hit of the chapter tinted
    bookf->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(bookf));
    QTest::keyClick(bookf->RichEdit1, Qt::Key_F3);
    EXPECT_EQ(bookf->RichEdit1->selStart(), 12);
    EXPECT_EQ(bookf->RichEdit1->selLength(), 2);
    QTest::keyClick(bookf->RichEdit1, Qt::Key_F3);
    EXPECT_EQ(bookf->shownChapter(), 4);
    EXPECT_EQ(bookf->ListBox1->currentRow(), 3);
    EXPECT_EQ(bookf->RichEdit1->selStart(), 0);
    EXPECT_EQ(bookf->RichEdit1->extraSelections().size(), 1);
    QTest::keyClick(bookf->RichEdit1, Qt::Key_F3, Qt::ShiftModifier);
    EXPECT_EQ(bookf->shownChapter(), 2);
    EXPECT_EQ(bookf->RichEdit1->selStart(), 12);
    EXPECT_TRUE(takeBoxes().empty());
    // Past the last hit: the one message, and the reader stays.
    QTest::keyClick(bookf->RichEdit1, Qt::Key_F3);
    QTest::keyClick(bookf->RichEdit1, Qt::Key_F3);
    EXPECT_EQ(takeBoxes().size(), 1u);
    EXPECT_EQ(bookf->shownChapter(), 4);
}

// Couplets laid out as right-to-left rows, as the book's chapters are: the
// document holds each row's cells in mirrored order, the hits are positions
// of the text.
TEST_F(MemoryTest, TheTintedHitsAreTheHitsInCoupletsLaidOutRightToLeft)
{
    QByteArray rtf = "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Times New Roman;}}\\pard Title\\par";
    for (const char *c : {"1", "2"}) {
        const QByteArray row = "\\trowd\\rtlrow\\cellx4000\\cellx8000 ";
        rtf += row + "\\pard\\intbl first half " + c + " ab\\cell second half " + c + "\\cell " + row
            + "\\row\\pard\\par";
    }
    rtf += "}";
    std::vector<content::NewEntry> book = winfixture::entries({.chapters = {QStringLiteral("x")}});
    for (content::NewEntry &e : book)
        if (e.name.compare(QStringLiteral("trial1"), Qt::CaseInsensitive) == 0)
            e = content::chapterEntry(1, rtf);
    content::installBookPackage(content::Package::fromBytes(content::serialize(book)));
    createWindows();

    searchf->Show();
    searchf->Edit1->setText(QStringLiteral("ab"));
    searchf->Button1Click();
    ASSERT_EQ(searchf->ListBox1->count(), 2);
    searchf->ListBox1->setCurrentRow(0);
    searchf->ListBox1DblClick();
    const QList<QTextEdit::ExtraSelection> tints = bookf->RichEdit1->extraSelections();
    ASSERT_EQ(tints.size(), 2);
    for (const QTextEdit::ExtraSelection &tint : tints)
        EXPECT_EQ(tint.cursor.selectedText(), QStringLiteral("ab"));
    EXPECT_TRUE(takeBoxes().empty());
}

} // namespace
