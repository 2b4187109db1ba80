// The reader window over a small book of its own: contents list, chapter
// loading through the scratch folder, find-next, copy, and the hand-over of a
// search hit.

#include "windows_fixture.h"

#include "app/application.h"
#include "app/readingview.h"
#include "content/staging.h"
#include "deflate_writer.h"
#include "richtext/richedit.h"
#include "windows/book.h"
#include "windows/search.h"
#include "windows/work.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QTest>

using windows::bookf;
using windows::searchf;

namespace {

const QString kNoResult = QStringLiteral("نتيجه اي يافت نشد");

class ReaderTest : public winfixture::WindowsTest {
protected:
    void openBook()
    {
        open({.chapters = {QStringLiteral("first chapter, first word"), QStringLiteral("ab xx ab\nyy ab"),
                           QStringLiteral("گل و بلبل")}});
    }

    void clickRow(int row)
    {
        QListWidget *list = bookf->ListBox1;
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                          list->visualItemRect(list->item(row)).center());
    }

    void findNext() { QTest::mouseClick(bookf->Label4, Qt::LeftButton); }

    QString selected() const
    {
        return bookf->RichEdit1->text().mid(bookf->RichEdit1->selStart(), bookf->RichEdit1->selLength());
    }
};

TEST_F(ReaderTest, FirstVisitShowsEveryEntryAndNothingChosen)
{
    openBook();
    bookf->Show();
    ASSERT_TRUE(bookf->isVisible());
    EXPECT_EQ(bookf->size(), QSize(800, 600));
    ASSERT_EQ(bookf->ListBox1->count(), 3);
    EXPECT_EQ(bookf->ListBox1->item(2)->text(), winfixture::defaultTitle(3));
    EXPECT_EQ(bookf->ListBox1->currentRow(), -1);
    EXPECT_TRUE(bookf->ListBox1->selectedItems().isEmpty());
    EXPECT_EQ(bookf->RichEdit1->textLength(), 0);
    EXPECT_TRUE(bookf->Edit1->text().isEmpty());
    EXPECT_FALSE(bookf->Image1->pixmap().isNull());
    EXPECT_TRUE(takeBoxes().empty());
}

TEST_F(ReaderTest, ChoosingAnEntryLoadsItsChapterByMouseAndByKeyboard)
{
    openBook();
    bookf->Show();
    clickRow(2);
    EXPECT_EQ(bookf->RichEdit1->text(), QStringLiteral("گل و بلبل"));
    EXPECT_FALSE(QFile::exists(content::ScratchFile(u"5.rtf")));

    bookf->ListBox1->setFocus();
    QTest::keyClick(bookf->ListBox1, Qt::Key_Up);
    EXPECT_EQ(bookf->ListBox1->currentRow(), 1);
    EXPECT_EQ(bookf->RichEdit1->text(), QStringLiteral("ab xx ab\u2029yy ab"));
    EXPECT_TRUE(takeBoxes().empty());
}

TEST_F(ReaderTest, FindWalksTheHitsInOrderUpToTheEndOfTheText)
{
    openBook();
    bookf->Show();
    clickRow(1);
    bookf->Edit1->setText(QStringLiteral("ab"));
    // The last hit ends the text; after it the find reports no result and
    // leaves the selection where it was.
    for (int expected : {0, 6, 12}) {
        findNext();
        EXPECT_EQ(bookf->RichEdit1->selStart(), expected);
        EXPECT_EQ(bookf->RichEdit1->selLength(), 2);
    }
    EXPECT_EQ(bookf->RichEdit1->selStart() + 2, bookf->RichEdit1->textLength());
    EXPECT_TRUE(takeBoxes().empty());
    findNext();
    const auto boxes = takeBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].kind, app::BoxKind::Message);
    EXPECT_EQ(boxes[0].text, kNoResult);
    EXPECT_EQ(bookf->RichEdit1->selStart(), 12);
    EXPECT_EQ(bookf->RichEdit1->selLength(), 2);

    // With no selection the walk starts again at the beginning.
    bookf->RichEdit1->setSelStart(3);
    findNext();
    EXPECT_EQ(bookf->RichEdit1->selStart(), 0);
}

TEST_F(ReaderTest, FindOfTextNotInTheChapterOrOfNothingReportsNoResult)
{
    openBook();
    bookf->Show();
    clickRow(1);
    for (const QString &what : {QStringLiteral("abc"), QString()}) {
        bookf->Edit1->setText(what);
        findNext();
        const auto boxes = takeBoxes();
        ASSERT_EQ(boxes.size(), 1u) << what.toStdString();
        EXPECT_EQ(boxes[0].text, kNoResult);
        EXPECT_EQ(bookf->RichEdit1->selLength(), 0);
    }
}

TEST_F(ReaderTest, EnterRunsTheFindAlsoFromTheContentsList)
{
    openBook();
    bookf->Show();
    clickRow(1);
    bookf->Edit1->setText(QStringLiteral("ab"));
    bookf->Edit1->setFocus();
    QTest::keyClick(bookf->Edit1, Qt::Key_Return);
    EXPECT_EQ(bookf->RichEdit1->selStart(), 0);

    // Enter in the list finds the next hit; it does not reload the chapter,
    // which would put the selection back at the start.
    bookf->ListBox1->setFocus();
    QTest::keyClick(bookf->ListBox1, Qt::Key_Enter);
    EXPECT_EQ(bookf->RichEdit1->selStart(), 6);
    EXPECT_EQ(bookf->RichEdit1->selLength(), 2);
    EXPECT_EQ(bookf->ListBox1->currentRow(), 1);
    EXPECT_TRUE(takeBoxes().empty());
}

TEST_F(ReaderTest, ALaterVisitReselectsTheOpenedHitsChapterWithoutReloading)
{
    openBook();
    bookf->Show();
    clickRow(0);
    bookf->Close();
    EXPECT_FALSE(bookf->isVisible());

    // As an opened search hit leaves it: chapter 2 chosen, the view holding
    // what the reader showed last, the start set by the search window.
    searchf->HitChapter = 2;
    searchf->HitLength = 5;
    searchf->HitStart = 6;
    bookf->RichEdit1->setSelStart(6);
    bookf->Edit1->setText(QStringLiteral("left over"));
    bookf->Show();
    EXPECT_EQ(bookf->ListBox1->currentRow(), 1);
    EXPECT_EQ(bookf->RichEdit1->text(), QStringLiteral("first chapter, first word"));
    EXPECT_EQ(bookf->RichEdit1->selStart(), 6);
    EXPECT_EQ(selected(), QStringLiteral("chapt"));
    EXPECT_TRUE(bookf->Edit1->text().isEmpty());
    EXPECT_EQ(bookf->focusWidget(), bookf->RichEdit1);

    // The entry is chosen, though its chapter is not loaded: a click on it loads it.
    clickRow(1);
    EXPECT_EQ(bookf->RichEdit1->text(), QStringLiteral("ab xx ab\u2029yy ab"));
}

TEST_F(ReaderTest, CopyPutsTheSelectionOnTheClipboard)
{
    openBook();
    bookf->Show();
    clickRow(2);
    bookf->Edit1->setText(QStringLiteral("بلبل"));
    findNext();
    ASSERT_EQ(selected(), QStringLiteral("بلبل"));
    EXPECT_EQ(bookf->RichEdit1->contextMenu(), bookf->PopupMenu1);
    EXPECT_EQ(bookf->N1->text(), QStringLiteral("نسخ"));
    QApplication::clipboard()->clear();
    bookf->N1->trigger();
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("بلبل"));
}

// Find next walks every spelling of the typed word, each hit the book's own
// span, so copy gives the book's spelling.
TEST_F(ReaderTest, FindWalksEverySpellingSelectingTheBooksSpan)
{
    open({.chapters = {QStringLiteral("ميخانه و مي\u200Cخانه\nو مي خانه و مي\u0640خانه")}});
    bookf->Show();
    clickRow(0);
    bookf->Edit1->setText(QStringLiteral("می\u200Cخانه"));
    for (const QString &spelling : {QStringLiteral("ميخانه"), QStringLiteral("مي\u200Cخانه"),
                                    QStringLiteral("مي خانه"), QStringLiteral("مي\u0640خانه")}) {
        findNext();
        ASSERT_EQ(selected(), spelling);
        EXPECT_EQ(bookf->RichEdit1->textCursor().selectedText(), spelling);
    }
    QApplication::clipboard()->clear();
    bookf->N1->trigger();
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("مي\u0640خانه"));
    EXPECT_TRUE(takeBoxes().empty());
    findNext();
    EXPECT_EQ(takeBoxes().size(), 1u);
}

TEST_F(ReaderTest, AChapterThatCannotBeStagedLeavesTheViewAsItWas)
{
    // Chapter 2 is missing from the book; the list still holds it, since a
    // later chapter follows.
    open({.chapters = {QStringLiteral("still here"), QString(), QStringLiteral("three")}});
    bookf->Show();
    clickRow(0);
    clickRow(1);
    const auto boxes = takeBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].kind, app::BoxKind::Error);
    EXPECT_EQ(boxes[0].text, QStringLiteral("Resource trial2 not found."));
    EXPECT_EQ(bookf->RichEdit1->text(), QStringLiteral("still here"));
}

TEST_F(ReaderTest, AChapterPastTheLimitShowsAnErrorNamingItAndLeavesNoFile)
{
    // A real zlib bomb: 2 MiB of one letter in a stream of about 2 KB.
    content::setChapterLimitForTesting(1 << 20);
    std::vector<content::NewEntry> book =
        winfixture::entries({.chapters = {QStringLiteral("still here"), QStringLiteral("x")}});
    for (content::NewEntry &e : book)
        if (e.name.compare(QStringLiteral("trial2"), Qt::CaseInsensitive) == 0)
            e = content::chapterEntry(2, QByteArray(2 << 20, 'a'));
    content::installBookPackage(content::Package::fromBytes(content::serialize(book)));
    createWindows();
    bookf->Show();
    clickRow(0);
    clickRow(1);
    content::setChapterLimitForTesting(0);
    const auto boxes = takeBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].kind, app::BoxKind::Error);
    EXPECT_EQ(boxes[0].text, QStringLiteral("Chapter 2 is damaged: it inflates to more than 1 MiB."));
    EXPECT_EQ(bookf->RichEdit1->text(), QStringLiteral("still here"));
    EXPECT_FALSE(QFile::exists(content::ScratchFile(u"5.rtf")));
}

// A 40 MB chapter of Persian and English paragraphs, within the staging
// limit: laid out, it would hold the window for seconds whenever a position
// far down is needed. The reader refuses it at once with the reason, keeps
// the chapter it showed and goes on answering keys; the search reads it
// like any other, and opening a hit in it is refused the same way.
TEST_F(ReaderTest, AChapterTooLongToShowIsRefusedWithTheReasonAndTheWindowAnswers)
{
    const QByteArray persian = winfixture::cp1256(QStringLiteral("الا يا ايها الساقي ادر كاسا و ناولها "));
    QByteArray escaped;
    for (const char c : persian)
        escaped += "\\'" + QByteArray::number(uchar(c), 16);
    const QByteArray paragraphs = (escaped.repeated(4) + "\\par\r\n"
                                   + QByteArray("That love seemed easy at first. ").repeated(6) + "\\par\r\n")
                                      .repeated(1000);
    QByteArray rtf = "{\\rtf1\\ansi\\ansicpg1256{\\fonttbl{\\f0\\fcharset178 B Zar;}}\\f0 ";
    while (rtf.size() < 40'000'000)
        rtf += paragraphs;
    rtf += "}";
    ASSERT_LT(rtf.size(), content::kChapterLimit);
    std::vector<content::NewEntry> book = winfixture::entries(
        {.chapters = {QStringLiteral("still here"), QStringLiteral("x"), QStringLiteral("after")}});
    for (content::NewEntry &e : book)
        if (e.name.compare(QStringLiteral("trial2"), Qt::CaseInsensitive) == 0)
            e = content::chapterEntry(2, rtf);
    rtf = QByteArray();
    content::installBookPackage(content::Package::fromBytes(content::serialize(book)));
    createWindows();

    bookf->Show();
    clickRow(0);
    clickRow(1);
    auto boxes = takeBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].kind, app::BoxKind::Error);
    EXPECT_TRUE(boxes[0].text.startsWith(QStringLiteral("This chapter is too long to show: it holds ")))
        << boxes[0].text.toStdString();
    EXPECT_TRUE(boxes[0].text.endsWith(QStringLiteral(" characters, and the reader shows at most 1000000.")));
    EXPECT_EQ(bookf->RichEdit1->text(), QStringLiteral("still here"));
    EXPECT_FALSE(QFile::exists(content::ScratchFile(u"5.rtf")));
    // Nothing of it is left to lay out: the keys act, whatever the window
    // had queued is done within a short wait.
    QTest::qWait(50);
    QTest::keyClick(bookf->ListBox1, Qt::Key_Down);
    EXPECT_EQ(bookf->RichEdit1->text(), QStringLiteral("after"));
    QTest::keyClick(bookf, Qt::Key_Escape);
    EXPECT_FALSE(bookf->isVisible());

    searchf->show();
    searchf->Edit1->setText(QStringLiteral("love"));
    searchf->Button1Click();
    ASSERT_EQ(searchf->ListBox1->count(), content::SearchResultTable::kCapacity);
    EXPECT_EQ(windows::SearchResults[1].Chapter, 2);
    boxes = takeBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, windows::Tsearchf::cutMessage());
    searchf->ListBox1->setCurrentRow(0);
    app::guarded([] { searchf->ListBox1DblClick(); }); // as the double-click runs it
    boxes = takeBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_TRUE(boxes[0].text.startsWith(QStringLiteral("This chapter is too long to show")));
    EXPECT_FALSE(bookf->isVisible());
    EXPECT_EQ(searchf->HitChapter, 0);
}

// Streams zlib refuses for their Huffman codes, each with a check value that
// matches the text an inflater gets when it does not ask whether a code adds
// up: the reader shows the error box and keeps the chapter it had.
TEST_F(ReaderTest, AChapterZlibRefusesShowsTheErrorBoxWhateverItsCheckValue)
{
    using deflatewriter::Code;
    const QByteArray text = winfixture::rtfChapter(QStringLiteral("a chapter that should not show"));
    std::vector<QByteArray> streams;
    for (const char *kept :
         {"dyn-dist-incomplete-used.z", "dyn-dist-single-len2-used.z", "dyn-clen-incomplete.z"}) {
        QFile f(QStringLiteral(HAFEZ_SOURCE_DIR "/tests/content/regressions/staging/") + QLatin1String(kept));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << kept;
        streams.push_back(f.readAll());
    }
    streams.push_back(deflatewriter::zlibStream(text, {{0, Code::Incomplete}}));
    streams.push_back(deflatewriter::zlibStream(text, {{10}, {0, Code::Complete, Code::SingleTwoBits}}));
    streams.push_back(
        deflatewriter::zlibStream(text, {{0, Code::Complete, Code::Complete, Code::Incomplete}}));

    QStringList chapters(qsizetype(streams.size() + 1), QStringLiteral("x"));
    chapters[0] = QStringLiteral("still here");
    std::vector<content::NewEntry> book = winfixture::entries({.chapters = chapters});
    for (content::NewEntry &e : book)
        for (int n = 2; n <= int(chapters.size()); ++n)
            if (e.name.compare(QStringLiteral("trial%1").arg(n), Qt::CaseInsensitive) == 0)
                e.bytes = streams[std::size_t(n - 2)];
    content::installBookPackage(content::Package::fromBytes(content::serialize(book)));
    createWindows();
    bookf->Show();
    clickRow(0);
    for (int row = 1; row < int(chapters.size()); ++row) {
        clickRow(row);
        const auto boxes = takeBoxes();
        ASSERT_EQ(boxes.size(), 1u) << row;
        EXPECT_EQ(boxes[0].kind, app::BoxKind::Error) << row;
        EXPECT_EQ(boxes[0].text, QStringLiteral("error.")) << row;
        EXPECT_EQ(bookf->RichEdit1->text(), QStringLiteral("still here")) << row;
        EXPECT_FALSE(QFile::exists(content::ScratchFile(u"5.rtf"))) << row;
    }
}

TEST_F(ReaderTest, AMissingContentsTextLeavesTheListEmptyAndTheWindowUsable)
{
    testing_shell::installPackage({testing_shell::picture(QStringLiteral("image4"), {800, 600})});
    createWindows();
    const auto boxes = takeBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, QStringLiteral("Resource text1 not found."));
    EXPECT_EQ(bookf->ListBox1->count(), 0);
    bookf->Show();
    EXPECT_TRUE(bookf->isVisible());
    EXPECT_FALSE(bookf->Image1->pixmap().isNull());
    EXPECT_TRUE(takeBoxes().empty());
}

// The reader's keys, from a fresh show. Enter keeps its meaning (find) from
// every control, so Space is what presses a focused hot-spot.
TEST_F(ReaderTest, KeysOfTheReader)
{
    const QString chapters[] = {QStringLiteral("first chapter, first word"),
                                QStringLiteral("ab xx ab\u2029yy ab"), QStringLiteral("گل و بلبل")};
    const struct {
        const char *name;
        int chosen;           // row clicked before the key, -1 none
        const char *findText; // in the find box
        const char *focus;    // control with the focus
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        // Expected
        bool open;
        int row;   // current contents row
        int shown; // chapter row in the view, -1 empty
        const char *focusAfter;
        int selStart; // -1: not checked
        size_t boxes;
    } cases[] = {
        {"the first Down in a fresh list opens the first chapter", -1, "", "ListBox1", Qt::Key_Down,
         Qt::NoModifier, true, 0, 0, "ListBox1", -1, 0},
        {"Alt+Page Down opens the next chapter", 1, "", "RichEdit1", Qt::Key_PageDown, Qt::AltModifier, true,
         2, 2, "RichEdit1", -1, 0},
        {"Alt+Page Up opens the previous chapter", 1, "", "Edit1", Qt::Key_PageUp, Qt::AltModifier, true, 0,
         0, "Edit1", -1, 0},
        {"Alt+Page Down with nothing chosen opens the first chapter", -1, "", "RichEdit1", Qt::Key_PageDown,
         Qt::AltModifier, true, 0, 0, "RichEdit1", -1, 0},
        {"Alt+Page Up with nothing chosen does nothing", -1, "", "RichEdit1", Qt::Key_PageUp, Qt::AltModifier,
         true, -1, -1, "RichEdit1", -1, 0},
        {"Alt+Page Down at the last chapter stays", 2, "", "ListBox1", Qt::Key_PageDown, Qt::AltModifier,
         true, 2, 2, "ListBox1", -1, 0},
        {"Ctrl+F moves to the find box", 1, "", "RichEdit1", Qt::Key_F, Qt::ControlModifier, true, 1, 1,
         "Edit1", -1, 0},
        {"Escape in the find box closes", 1, "ab", "Edit1", Qt::Key_Escape, Qt::NoModifier, false, 1, 1,
         nullptr, -1, 0},
        {"Escape in the list closes", -1, "", "ListBox1", Qt::Key_Escape, Qt::NoModifier, false, -1, -1,
         nullptr, -1, 0},
        {"Space on a close mark closes", 1, "", "Label3", Qt::Key_Space, Qt::NoModifier, false, 1, 1, nullptr,
         -1, 0},
        {"Space on find next finds", 1, "ab", "Label4", Qt::Key_Space, Qt::NoModifier, true, 1, 1,
         "RichEdit1", 0, 0},
        {"Enter on a close mark finds and does not close", 1, "ab", "Label1", Qt::Key_Return, Qt::NoModifier,
         true, 1, 1, "RichEdit1", 0, 0},
        {"Enter on find next finds once", 1, "ab", "Label4", Qt::Key_Return, Qt::NoModifier, true, 1, 1,
         "RichEdit1", 0, 0},
    };
    openBook();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        bookf->hide();
        bookf->RichEdit1->clearContent();
        searchf->HitChapter = 0;
        searchf->HitLength = 0;
        bookf->Show();
        ASSERT_TRUE(QTest::qWaitForWindowActive(bookf));
        if (c.chosen >= 0)
            clickRow(c.chosen);
        bookf->Edit1->setText(QString::fromUtf8(c.findText));
        ASSERT_NO_FATAL_FAILURE(pressKeyOn(bookf, c.focus, c.key, c.modifiers));

        expectAfterKey(bookf, c.open, c.focusAfter, c.boxes);
        EXPECT_EQ(bookf->ListBox1->currentRow(), c.row);
        EXPECT_EQ(bookf->RichEdit1->text(), c.shown < 0 ? QString() : chapters[c.shown]);
        if (c.selStart >= 0) {
            EXPECT_EQ(bookf->RichEdit1->selStart(), c.selStart);
            EXPECT_EQ(selected(), QString::fromUtf8(c.findText));
        }
    }
}

TEST_F(ReaderTest, TabGoesThroughTheControlsAndTheHotSpots)
{
    openBook();
    bookf->Show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(bookf));
    QStringList order;
    for (int i = 0; i < 10; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        order << QApplication::focusWidget()->objectName();
    }
    // From the chapter view, where the show put the focus, round to it again.
    EXPECT_EQ(order,
              (QStringList{"Edit1", "Label4", "Label5", "Label3", "Label6", "Label2", "Label1", "ListBox1",
                           "RichEdit1", "Edit1"}));
    // Tabbing into the contents list chooses nothing and loads nothing.
    EXPECT_EQ(bookf->ListBox1->currentRow(), -1);
    EXPECT_EQ(bookf->RichEdit1->textLength(), 0);
}

} // namespace

// F11 (or the reader's hot-spot) sets the chapter full screen on its paper,
// centred in a measure, with the find box; the contents list comes on demand;
// F11 or Escape gives back the skinned window as it was, without closing it.
TEST_F(ReaderTest, ReadingViewAndBack)
{
    openBook();
    bookf->Show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(bookf));
    clickRow(1);
    const QRect window = bookf->geometry();
    const QRect chapter = bookf->RichEdit1->geometry();
    bookf->RichEdit1->setFocus();
    bookf->RichEdit1->setSelStart(3);
    bookf->RichEdit1->setSelLength(2);
    const QString text = bookf->RichEdit1->text();

    for (const Qt::Key back : {Qt::Key_F11, Qt::Key_Escape}) {
        SCOPED_TRACE(back == Qt::Key_F11 ? "F11" : "Escape");
        QTest::keyClick(bookf->RichEdit1, Qt::Key_F11);
        ASSERT_TRUE(bookf->ReadingView->active());
        EXPECT_TRUE(bookf->windowState() & Qt::WindowFullScreen);
        EXPECT_FALSE(bookf->Image1->isVisible());
        EXPECT_FALSE(bookf->Label1->isVisible());
        EXPECT_FALSE(bookf->ListBox1->isVisible());
        EXPECT_TRUE(bookf->Edit1->isVisible());
        const QRect reading = bookf->RichEdit1->geometry();
        EXPECT_NEAR(reading.left(), bookf->width() - (reading.left() + reading.width()), 1); // centred
        EXPECT_EQ(reading.width(), app::ReadingView::measure(bookf->width(), bookf->RichEdit1->textScale()));
        // Find and the chapter's positions work as in the window.
        EXPECT_EQ(bookf->RichEdit1->text(), text);
        EXPECT_EQ(bookf->RichEdit1->selStart(), 3);
        EXPECT_EQ(bookf->RichEdit1->selLength(), 2);
        // The contents list on demand, and away again.
        QTest::keyClick(bookf->RichEdit1, Qt::Key_L, Qt::ControlModifier);
        EXPECT_TRUE(bookf->ListBox1->isVisible());
        QTest::keyClick(bookf->ListBox1, Qt::Key_L, Qt::ControlModifier);
        EXPECT_FALSE(bookf->ListBox1->isVisible());

        QTest::keyClick(bookf->RichEdit1, back);
        EXPECT_FALSE(bookf->ReadingView->active());
        EXPECT_TRUE(bookf->isVisible());
        EXPECT_FALSE(bookf->windowState() & Qt::WindowFullScreen);
        EXPECT_EQ(bookf->geometry(), window);
        EXPECT_EQ(bookf->RichEdit1->geometry(), chapter);
        EXPECT_TRUE(bookf->Image1->isVisible());
        EXPECT_TRUE(bookf->Label1->isVisible());
        EXPECT_TRUE(bookf->ListBox1->isVisible());
        EXPECT_EQ(bookf->RichEdit1->selStart(), 3);
    }
    EXPECT_TRUE(takeBoxes().empty());
}

TEST(ReadingViewMeasure, ComfortableAndWithinTheScreen)
{
    EXPECT_EQ(app::ReadingView::measure(1920, 1), 760);
    EXPECT_EQ(app::ReadingView::measure(1920, 1.1 * 1.1), 920);
    EXPECT_EQ(app::ReadingView::measure(800, 1), 704); // the screen leaves less
    EXPECT_EQ(app::ReadingView::measure(100, 1), 200);
}
