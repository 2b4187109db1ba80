// The whole-book search over small books of its own: the hits through the
// real staging road, the result list and its table, and opening a hit in the
// reader.

#include "windows_fixture.h"

#include "content/staging.h"
#include "richtext/richedit.h"
#include "windows/book.h"
#include "windows/search.h"

#include "richtext/rtfload.h"

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QScrollBar>
#include <QTest>

#include <map>

using windows::bookf;
using windows::searchf;
using windows::SearchResults;

namespace {

const QString kNoResult = QStringLiteral("نتيجه اي يافت نشد");
const QString kGap(21, QLatin1Char(' '));

struct Hit {
    int chapter, start;
    bool operator==(const Hit &) const = default;
};

void PrintTo(const Hit &hit, std::ostream *out)
{
    *out << "chapter " << hit.chapter << " at " << hit.start;
}

class SearchTest : public winfixture::WindowsTest {
protected:
    // Shows the search window the way the main menu does, modal, without
    // waiting inside its loop.
    void showSearch()
    {
        searchf->setWindowModality(Qt::ApplicationModal);
        searchf->show();
    }

    void search(const QString &what)
    {
        searchf->Edit1->setText(what);
        QTest::mouseClick(searchf->Label4, Qt::LeftButton);
    }

    std::vector<Hit> hits() const
    {
        std::vector<Hit> out;
        for (int i = 1; i <= searchf->ListBox1->count(); ++i)
            out.push_back({SearchResults[i].Chapter, SearchResults[i].Start});
        return out;
    }

    void doubleClick(int row)
    {
        QListWidget *list = searchf->ListBox1;
        const QPoint at = list->visualItemRect(list->item(row)).center();
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
    }
};

// Ten chapters: the word twice in chapter 3 and once in chapter 10.
winfixture::Book tenChapters()
{
    winfixture::Book book;
    for (int n = 1; n <= 10; ++n)
        book.chapters << QStringLiteral("chapter %1 text").arg(n);
    book.chapters[2] = QStringLiteral("one شاخ نبات\nand شاخ again");
    book.chapters[9] = QStringLiteral("the end شاخ");
    return book;
}

TEST_F(SearchTest, HitsAreListedInChapterAndTextOrderAndOpenInTheReader)
{
    open(tenChapters());
    showSearch();
    search(QStringLiteral("شاخ"));
    EXPECT_TRUE(takeBoxes().empty());
    ASSERT_EQ(searchf->ListBox1->count(), 3);
    EXPECT_EQ(hits(), (std::vector<Hit>{{3, 4}, {3, 17}, {10, 8}}));
    for (int row = 0; row < 3; ++row) {
        const windows::Tser_table &record = SearchResults[row + 1];
        EXPECT_EQ(searchf->ListBox1->item(row)->text(),
                  QStringLiteral("شاخ") + kGap + winfixture::defaultTitle(record.Chapter));
        EXPECT_EQ(record.Length, 3);
        EXPECT_EQ(record.Title, winfixture::defaultTitle(record.Chapter));
    }
    // The scratch chapter stays on disk after a search.
    EXPECT_TRUE(QFile::exists(content::ScratchFile(u"5.rtf")));

    doubleClick(2);
    EXPECT_TRUE(takeBoxes().empty());
    ASSERT_TRUE(bookf->isVisible());
    EXPECT_EQ(QApplication::activeModalWidget(), bookf) << "the reader must take input";
    EXPECT_EQ(bookf->RichEdit1->text(), QStringLiteral("the end شاخ"));
    EXPECT_EQ(bookf->RichEdit1->selStart(), 8);
    EXPECT_EQ(bookf->RichEdit1->selLength(), 3);
    EXPECT_EQ(bookf->ListBox1->currentRow(), 9);
    EXPECT_EQ(searchf->HitStart, 8);
    EXPECT_EQ(searchf->HitLength, 3);
    EXPECT_EQ(searchf->HitChapter, 10);

    // Closing the reader returns to the result list, which is unchanged.
    QTest::mouseClick(bookf->Label3, Qt::LeftButton);
    EXPECT_FALSE(bookf->isVisible());
    EXPECT_EQ(QApplication::activeModalWidget(), searchf);
    EXPECT_EQ(searchf->ListBox1->count(), 3);

    // Opening another hit shows the reader again on that hit.
    doubleClick(0);
    ASSERT_TRUE(bookf->isVisible());
    EXPECT_EQ(bookf->RichEdit1->selStart(), 4);
    EXPECT_EQ(bookf->ListBox1->currentRow(), 2);
}

struct SearchCase {
    const char *name;
    QString what;
    std::vector<Hit> expected;
};

class SearchCases : public SearchTest, public ::testing::WithParamInterface<SearchCase> { };

TEST_P(SearchCases, FindsWhatTheReaderWouldFind)
{
    // The book is code page 1256: Arabic yeh and kaf, as the contents and the
    // chapters carry them.
    open({.chapters = {QStringLiteral("Hafez of Shiraz"), QStringLiteral("aaaa"), QStringLiteral("يك شب كه"),
                       QStringLiteral("Hafez")}});
    showSearch();
    search(GetParam().what);
    EXPECT_EQ(hits(), GetParam().expected);
    const auto boxes = takeBoxes();
    if (GetParam().expected.empty()) {
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].kind, app::BoxKind::Message);
        EXPECT_EQ(boxes[0].text, kNoResult);
    } else {
        EXPECT_TRUE(boxes.empty());
    }
}

INSTANTIATE_TEST_SUITE_P(
    Texts, SearchCases,
    ::testing::Values(SearchCase{"LatinCaseIsIgnored", QStringLiteral("hafez"), {{1, 0}, {4, 0}}},
                      SearchCase{"ExactCaseFindsEveryChapter", QStringLiteral("Hafez"), {{1, 0}, {4, 0}}},
                      SearchCase{"HitsNeverOverlap", QStringLiteral("aa"), {{2, 0}, {2, 2}}},
                      // Typed on a Persian keyboard: Farsi yeh U+06CC and keheh U+06A9.
                      SearchCase{"PersianKeyboardLettersFindTheBooksLetters", QStringLiteral("یک"), {{3, 0}}},
                      SearchCase{"KehehAlone", QStringLiteral("که"), {{3, 6}}},
                      SearchCase{"EmptyTextFindsNothing", QString(), {}},
                      SearchCase{"AbsentText", QStringLiteral("Saadi"), {}}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(SearchTest, SearchingAgainReplacesTheList)
{
    open(tenChapters());
    showSearch();
    search(QStringLiteral("شاخ"));
    ASSERT_EQ(searchf->ListBox1->count(), 3);
    search(QStringLiteral("chapter 7"));
    EXPECT_EQ(hits(), (std::vector<Hit>{{7, 0}}));
    ASSERT_EQ(searchf->ListBox1->count(), 1);
    EXPECT_TRUE(searchf->ListBox1->item(0)->text().startsWith(QStringLiteral("chapter 7") + kGap));
    search(QStringLiteral("nowhere"));
    EXPECT_EQ(searchf->ListBox1->count(), 0);
    EXPECT_EQ(takeBoxes().size(), 1u);
}

TEST_F(SearchTest, MoreHitsThanTheTableHoldsAreCutAtItsCapacityAndEveryLineOpens)
{
    const int capacity = content::SearchResultTable::kCapacity;
    winfixture::Book book;
    book.chapters << QStringLiteral("xy ").repeated(capacity - 2) << QStringLiteral("xy xy xy")
                  << QStringLiteral("xy");
    open(book);
    showSearch();
    search(QStringLiteral("xy"));
    ASSERT_EQ(searchf->ListBox1->count(), capacity);
    const auto boxes = takeBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].kind, app::BoxKind::Message);
    EXPECT_EQ(boxes[0].text, windows::Tsearchf::cutMessage());
    EXPECT_EQ(SearchResults[capacity - 2].Chapter, 1);
    EXPECT_EQ(SearchResults[capacity].Chapter, 2);
    EXPECT_EQ(SearchResults[capacity].Start, 3);

    searchf->ListBox1->scrollToBottom();
    doubleClick(capacity - 1);
    ASSERT_TRUE(bookf->isVisible());
    EXPECT_EQ(bookf->RichEdit1->text(), QStringLiteral("xy xy xy"));
    EXPECT_EQ(bookf->RichEdit1->selStart(), 3);
    EXPECT_EQ(bookf->RichEdit1->selLength(), 2);
}

// The box that follows a search (the cut message, an unreadable chapter's
// error) opens over a list already laid out and painted: left to the event
// loop, the rows would wait behind the box.
TEST_F(SearchTest, TheListIsPaintedBeforeTheBoxThatFollowsTheSearch)
{
    class Paints : public QObject {
    public:
        int count = 0;
        bool eventFilter(QObject *, QEvent *event) override
        {
            count += event->type() == QEvent::Paint;
            return false;
        }
    };
    const int capacity = content::SearchResultTable::kCapacity;
    winfixture::Book book;
    book.chapters << QStringLiteral("xy ").repeated(capacity + 2) << QStringLiteral("ab") << QString()
                  << QStringLiteral("ab"); // chapter 3 missing
    open(book);
    showSearch();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(searchf));
    Paints paints;
    searchf->ListBox1->viewport()->installEventFilter(&paints);
    for (const char *what : {"xy", "ab"}) {
        SCOPED_TRACE(what);
        searchf->ListBox1->clear();
        QTest::qWait(20);
        paints.count = 0;
        int paintedAtBox = -1, scrollRangeAtBox = -1;
        app::BoxHook previous = app::setBoxHook([&](const app::Box &) {
            paintedAtBox = paints.count;
            scrollRangeAtBox = searchf->ListBox1->verticalScrollBar()->maximum();
        });
        search(QString::fromLatin1(what));
        app::setBoxHook(std::move(previous));
        EXPECT_GT(paintedAtBox, 0);
        if (QLatin1String(what) == QLatin1String("xy"))
            EXPECT_GT(scrollRangeAtBox, 0) << "the rows are not laid out";
    }
}

TEST_F(SearchTest, AChapterThatCannotBeStagedEndsTheSearchAndKeepsEarlierHits)
{
    winfixture::Book book = tenChapters();
    book.chapters[4].clear(); // chapter 5 missing
    open(book);
    showSearch();
    search(QStringLiteral("text"));
    EXPECT_EQ(hits(), (std::vector<Hit>{{1, 10}, {2, 10}, {4, 10}}));
    const auto boxes = takeBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].kind, app::BoxKind::Error);
    EXPECT_EQ(boxes[0].text, QStringLiteral("Resource trial5 not found."));
    // The lines are listed although the search ended in an error, with
    // their tooltips.
    ASSERT_EQ(searchf->ListBox1->count(), 3);
    for (int row = 0; row < 3; ++row) {
        const int chapter = SearchResults[row + 1].Chapter;
        EXPECT_EQ(searchf->ListBox1->item(row)->text(),
                  QStringLiteral("text") + kGap + winfixture::defaultTitle(chapter));
        EXPECT_EQ(searchf->ListBox1->item(row)->toolTip(),
                  QStringLiteral("<p style=\"white-space:pre\">chapter %1 <b>text</b></p>").arg(chapter));
    }

    // The hits listed before the failure still open, and the reader tints
    // and walks them as any search's.
    doubleClick(1);
    ASSERT_TRUE(bookf->isVisible());
    EXPECT_EQ(bookf->RichEdit1->text(), QStringLiteral("chapter 2 text"));
    EXPECT_EQ(bookf->RichEdit1->extraSelections().size(), 1);
    bookf->walkHits(1);
    EXPECT_EQ(bookf->shownChapter(), 4);
    EXPECT_TRUE(takeBoxes().empty());
}

TEST_F(SearchTest, DoubleClickWithNoHitChosenDoesNothing)
{
    open(tenChapters());
    showSearch();
    searchf->ListBox1DblClick();
    search(QStringLiteral("شاخ"));
    searchf->ListBox1->clearSelection();
    searchf->ListBox1DblClick();
    QTest::mouseDClick(searchf->ListBox1->viewport(), Qt::LeftButton, {},
                       searchf->ListBox1->viewport()->rect().bottomLeft() - QPoint(-5, 5));
    EXPECT_FALSE(bookf->isVisible());
    EXPECT_EQ(searchf->HitChapter, 0);
    EXPECT_TRUE(takeBoxes().empty());
}

TEST_F(SearchTest, TheSearchBoxHasTheFocusFirstAndLaterTheControlUsedLast)
{
    open(tenChapters());
    showSearch();
    EXPECT_EQ(searchf->focusWidget(), searchf->Edit1);
    EXPECT_FALSE(searchf->Image1->pixmap().isNull());
    // Enter in the search box starts the search at once.
    searchf->Edit1->setText(QStringLiteral("chapter 1 "));
    QTest::keyClick(searchf->Edit1, Qt::Key_Return);
    EXPECT_EQ(hits(), (std::vector<Hit>{{1, 0}}));
    searchf->ListBox1->setFocus();
    searchf->Close();
    showSearch();
    EXPECT_EQ(searchf->focusWidget(), searchf->ListBox1);
}

// The search window's keys, from a fresh show. Enter keeps its meaning
// (search) from every control, so Space is what presses a focused hot-spot.
TEST_F(SearchTest, KeysOfTheSearchWindow)
{
    const struct {
        const char *name;
        const char *text;  // in the search box
        bool listed;       // a search for it ran before the key
        const char *focus; // control with the focus
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        // Expected
        bool open;
        int lines; // result lines after the key
        const char *focusAfter;
        size_t boxes; // "no result" messages
    } cases[] = {
        {"Escape in the search box closes", "شاخ", false, "Edit1", Qt::Key_Escape, Qt::NoModifier, false, 0,
         nullptr, 0},
        {"Escape in the result list closes", "شاخ", true, "ListBox1", Qt::Key_Escape, Qt::NoModifier, false,
         3, nullptr, 0},
        {"Ctrl+F moves to the search box", "شاخ", true, "ListBox1", Qt::Key_F, Qt::ControlModifier, true, 3,
         "Edit1", 0},
        {"Space on search searches", "شاخ", false, "Label4", Qt::Key_Space, Qt::NoModifier, true, 3, nullptr,
         0},
        {"Space on the close mark closes", "شاخ", false, "Label1", Qt::Key_Space, Qt::NoModifier, false, 0,
         nullptr, 0},
        {"Enter on the close mark searches and does not close", "شاخ", false, "Label1", Qt::Key_Return,
         Qt::NoModifier, true, 3, nullptr, 0},
        {"Enter on search searches once", "nowhere", false, "Label4", Qt::Key_Return, Qt::NoModifier, true, 0,
         nullptr, 1},
    };
    open(tenChapters());
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        searchf->hide();
        searchf->ListBox1->clear();
        showSearch();
        ASSERT_TRUE(QTest::qWaitForWindowActive(searchf));
        if (c.listed)
            search(QString::fromUtf8(c.text));
        searchf->Edit1->setText(QString::fromUtf8(c.text));
        ASSERT_NO_FATAL_FAILURE(pressKeyOn(searchf, c.focus, c.key, c.modifiers));

        expectAfterKey(searchf, c.open, c.focusAfter, c.boxes);
        EXPECT_EQ(searchf->ListBox1->count(), c.lines);
    }
}

TEST_F(SearchTest, TabGoesFromTheSearchBoxToSearchTheListAndTheMarks)
{
    open(tenChapters());
    showSearch();
    ASSERT_TRUE(QTest::qWaitForWindowActive(searchf));
    QStringList order;
    for (int i = 0; i < 5; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        order << QApplication::focusWidget()->objectName();
    }
    EXPECT_EQ(order, (QStringList{"Label4", "ListBox1", "Label2", "Label1", "Edit1"}));
}

TEST_F(SearchTest, TheBookItselfFindsAWordTypedOnAPersianKeyboard)
{
    if (!QFile::exists(QStringLiteral(HAFEZ_BOOK_PACKAGE)))
        GTEST_SKIP() << "no book package at " HAFEZ_BOOK_PACKAGE;
    openPackage(QStringLiteral(HAFEZ_BOOK_PACKAGE));
    showSearch();
    // Zuleikha, with the Farsi yeh the book's code page does not have: the
    // chapters carry it as a Unicode character.
    search(QStringLiteral("زلیخا"));
    EXPECT_TRUE(takeBoxes().empty());
    ASSERT_GE(searchf->ListBox1->count(), 1);
    EXPECT_EQ(SearchResults[1].Chapter, 3);
    doubleClick(0);
    ASSERT_TRUE(bookf->isVisible());
    EXPECT_EQ(bookf->ListBox1->currentRow(), 2);
    EXPECT_EQ(bookf->RichEdit1->text().mid(bookf->RichEdit1->selStart(), bookf->RichEdit1->selLength()),
              QStringLiteral("زلیخا"));
}

// The book spells a word several ways; the chapter holds the couplets as
// paragraphs with their halves on lines of their own.
winfixture::Book spellings()
{
    winfixture::Book book;
    book.chapters << QStringLiteral("غزل 1\nبيا که ميخانه باز است و دل\nدر مي\u200Cخانه شد")
                  << QStringLiteral("no Persian here") << QStringLiteral("رفتيم به مي خانه\nHafez note");
    return book;
}

TEST_F(SearchTest, EverySpellingIsFoundAndOpensWithTheBooksOwnSpan)
{
    open(spellings());
    showSearch();
    // Typed the standard way: Farsi yeh and a half-space.
    const QString typed = QStringLiteral("می\u200Cخانه");
    search(typed);
    EXPECT_TRUE(takeBoxes().empty());
    ASSERT_EQ(hits(), (std::vector<Hit>{{1, 13}, {1, 36}, {3, 9}}));
    EXPECT_EQ(SearchResults[1].Length, 6);
    EXPECT_EQ(SearchResults[2].Length, 7);
    EXPECT_EQ(SearchResults[3].Length, 7);

    // The line stays the search text, the gap and the title; the hit's line of
    // verse goes to its tooltip, the hit in bold, and to screen readers.
    QListWidget *list = searchf->ListBox1;
    EXPECT_EQ(list->item(1)->text(), typed + kGap + winfixture::defaultTitle(1));
    EXPECT_EQ(list->item(0)->toolTip(),
              QStringLiteral("<p style=\"white-space:pre\">بيا که <b>ميخانه</b> باز است و دل</p>"));
    EXPECT_EQ(list->item(1)->toolTip(),
              QStringLiteral("<p style=\"white-space:pre\">در <b>مي\u200Cخانه</b> شد</p>"));
    QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(list);
    ASSERT_NE(accessible, nullptr);
    std::vector<QString> descriptions;
    for (int i = 0; i < accessible->childCount(); ++i)
        descriptions.push_back(accessible->child(i)->text(QAccessible::Description));
    EXPECT_EQ(
        descriptions,
        (std::vector<QString>{QStringLiteral("بيا که ميخانه باز است و دل"),
                              QStringLiteral("در مي\u200Cخانه شد"), QStringLiteral("رفتيم به مي خانه")}));

    // Opening a hit selects the book's spelling, and copy gives it.
    doubleClick(1);
    ASSERT_TRUE(bookf->isVisible());
    EXPECT_EQ(bookf->RichEdit1->selStart(), 36);
    EXPECT_EQ(bookf->RichEdit1->selLength(), 7);
    EXPECT_EQ(searchf->HitLength, 7);
    QApplication::clipboard()->clear();
    bookf->RichEdit1->copySelection();
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("مي\u200Cخانه"));
}

TEST_F(SearchTest, SpaceAndCtrlEnterInTheListOpenTheSelectedHitWhileEnterSearches)
{
    open(spellings());
    showSearch();
    search(QStringLiteral("می خانه"));
    ASSERT_EQ(searchf->ListBox1->count(), 3);
    QListWidget *list = searchf->ListBox1;
    list->setFocus();

    struct Key {
        const char *name;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        int row;
    };
    for (const Key &k :
         {Key{"Space", Qt::Key_Space, {}, 2}, Key{"Ctrl+Enter", Qt::Key_Return, Qt::ControlModifier, 1},
          Key{"Ctrl+keypad Enter", Qt::Key_Enter, Qt::KeypadModifier | Qt::ControlModifier, 0}}) {
        list->setCurrentRow(k.row);
        QTest::keyClick(list, k.key, k.modifiers);
        ASSERT_TRUE(bookf->isVisible()) << k.name;
        EXPECT_EQ(searchf->HitStart, SearchResults[k.row + 1].Start) << k.name;
        EXPECT_EQ(bookf->ListBox1->currentRow(), SearchResults[k.row + 1].Chapter - 1) << k.name;
        QTest::mouseClick(bookf->Label3, Qt::LeftButton);
        ASSERT_FALSE(bookf->isVisible());
        list->setFocus();
    }

    // Enter in the list searches again, as everywhere in the window.
    searchf->Edit1->setText(QStringLiteral("Hafez"));
    list->setCurrentRow(0);
    QTest::keyClick(list, Qt::Key_Return);
    EXPECT_FALSE(bookf->isVisible());
    EXPECT_EQ(hits(), (std::vector<Hit>{{3, 17}}));
    // Space in the search box is a letter of the search text.
    searchf->Edit1->setFocus();
    QTest::keyClick(searchf->Edit1, Qt::Key_Space);
    EXPECT_FALSE(bookf->isVisible());
    EXPECT_EQ(searchf->Edit1->text(), QStringLiteral("Hafez "));
    EXPECT_TRUE(takeBoxes().empty());
}

// A reader's typing against the Divan itself: each search finds every
// spelling the book holds of the word, and the span of each hit is one of
// them. The spellings are counted here by plain string counts over the
// chapters, with the book's yeh and kaf forms as the only folding.
TEST_F(SearchTest, TheDivansSpellingsOfATypedWordAreAllFound)
{
    if (!QFile::exists(QStringLiteral(HAFEZ_BOOK_PACKAGE)))
        GTEST_SKIP() << "no book package at " HAFEZ_BOOK_PACKAGE;
    openPackage(QStringLiteral(HAFEZ_BOOK_PACKAGE));
    showSearch();

    const auto yehKaf = [](QString text) {
        return text.replace(QChar(0x064A), QChar(0x06CC)).replace(QChar(0x0643), QChar(0x06A9));
    };
    std::map<int, QString> chapterTexts;
    const auto chapterText = [&](int n) -> const QString & {
        auto it = chapterTexts.find(n);
        if (it == chapterTexts.end()) {
            const content::StagedFile file = content::StageChapter(n);
            QFile f(file.path());
            EXPECT_TRUE(f.open(QIODevice::ReadOnly));
            it = chapterTexts.emplace(n, yehKaf(richtext::loadText(f.readAll()))).first;
        }
        return it->second;
    };
    const int chapters = bookf->ListBox1->count();
    ASSERT_GT(chapters, 400);

    struct Typed {
        QString what;
        QStringList spellings; // every spelling the search must find
    };
    const QString zwnj = QStringLiteral("\u200C");
    const std::vector<Typed> typed = {
        {"می" + zwnj + "خانه", {"میخانه", "می" + zwnj + "خانه", "می خانه"}},
        {"میگفت", {"میگفت", "می" + zwnj + "گفت"}},
        {"دلها", {"دلها", "دل" + zwnj + "ها"}},
        {"می زند", {"میزند", "می" + zwnj + "زند", "می زند"}},
        // Vowel marks typed; the book has them once.
        {"شِکَر", {"شکر", "شِکَر"}},
    };
    for (const Typed &t : typed) {
        int expected = 0;
        for (int n = 1; n <= chapters; ++n)
            for (const QString &spelling : t.spellings)
                expected += int(chapterText(n).count(spelling));
        const std::string name = t.what.toStdString();
        ASSERT_GT(expected, 0) << name;
        ASSERT_LT(expected, content::SearchResultTable::kCapacity) << name;
        search(t.what);
        EXPECT_TRUE(takeBoxes().empty()) << name;
        EXPECT_EQ(searchf->ListBox1->count(), expected) << name;
        for (int i = 1; i <= searchf->ListBox1->count(); ++i) {
            const windows::Tser_table &r = SearchResults[i];
            EXPECT_TRUE(t.spellings.contains(chapterText(r.Chapter).mid(r.Start, r.Length)))
                << name << ": hit " << i << " in chapter " << r.Chapter << " is "
                << chapterText(r.Chapter).mid(r.Start, r.Length).toStdString();
        }
    }
}

} // namespace
