// The whole-book search over small books of its own: the hits through the
// real staging road, the result list and its table, and opening a hit in the
// reader.

#include "windows_fixture.h"

#include "content/staging.h"
#include "richtext/richedit.h"
#include "windows/book.h"
#include "windows/search.h"

#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QTest>

using windows::bookf;
using windows::SearchResults;
using windows::searchf;

namespace {

// Spelled with the Arabic yeh. The comparison is by character, so the same words typed with the
// Farsi yeh would not match.
const QString kNoResult = QStringLiteral("نتيجه اي يافت نشد");
// A result line is the searched text, these 21 spaces, then the chapter's title.
const QString kGap(21, QLatin1Char(' '));

// Chapters count from 1, while the start is an offset from 0 into the chapter's text.
struct Hit {
    int chapter, start;
    bool operator==(const Hit &) const = default;
};

// GoogleTest finds this by argument-dependent lookup and uses it in failure messages; otherwise a
// Hit would be printed as raw bytes.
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
        // Modality has to be set before the window is shown, because Qt applies a change to a
        // visible window only after it is hidden and shown again.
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
        // The table is filled from index 1 and the list from row 0, so row r belongs to record r +
        // 1. The list's count sets the end, so records left over from a longer search are not
        // read.
        std::vector<Hit> out;
        for (int i = 1; i <= searchf->ListBox1->count(); ++i)
            out.push_back({SearchResults[i].Chapter, SearchResults[i].Start});
        return out;
    }

    void doubleClick(int row)
    {
        QListWidget *list = searchf->ListBox1;
        // The point is in viewport coordinates, so the row must be scrolled into view before this
        // is called.
        const QPoint at = list->visualItemRect(list->item(row)).center();
        // The single click makes the row the chosen one before the double click acts on it.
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
    // Index 2 is chapter 3. The word starts at 4 and again at 17: "one " takes 4 characters, the
    // two words with their space 8, the line break 1 and "and " 4. These replacements also remove
    // "text" from chapters 3 and 10, which the staging test relies on.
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
    // The search window is application modal and would block input to an ordinary window opened
    // over it, so being visible is not enough for the reader.
    EXPECT_EQ(QApplication::activeModalWidget(), bookf) << "the reader must take input";
    EXPECT_EQ(bookf->RichEdit1->text(), QStringLiteral("the end شاخ"));
    EXPECT_EQ(bookf->RichEdit1->selStart(), 8);
    EXPECT_EQ(bookf->RichEdit1->selLength(), 3);
    // Row 9 is chapter 10, since the contents list counts from 0.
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

// The name becomes part of the test's name, so it may hold only letters, digits and underscores.
// An empty expected list also means that the "no result" box must appear.
struct SearchCase {
    const char *name;
    QString what;
    std::vector<Hit> expected;
};

// SearchTest already derives from testing::Test, so the parameter comes in through the interface
// class; TestWithParam would add a second Test base.
class SearchCases : public SearchTest, public ::testing::WithParamInterface<SearchCase> {};

TEST_P(SearchCases, FindsWhatTheReaderWouldFind)
{
    // The book is code page 1256: Arabic yeh and kaf, as the contents and the
    // chapters carry them.
    open({.chapters = {QStringLiteral("Hafez of Shiraz"), QStringLiteral("aaaa"),
                       QStringLiteral("يك شب كه"), QStringLiteral("Hafez")}});
    showSearch();
    search(GetParam().what);
    EXPECT_EQ(hits(), GetParam().expected);
    // Exactly one box is wanted for an empty result and none otherwise, so a search that finds
    // hits and still complains fails too.
    const auto boxes = takeBoxes();
    if (GetParam().expected.empty()) {
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].kind, app::BoxKind::Message);
        EXPECT_EQ(boxes[0].text, kNoResult);
    } else {
        EXPECT_TRUE(boxes.empty());
    }
}

// In "aaaa" the text "aa" is found at 0 and 2 but not at 1, because the search goes on after the
// end of a hit. In the third chapter the second kaf stands at 6, after two words of two letters
// and their spaces.
INSTANTIATE_TEST_SUITE_P(
    Texts, SearchCases,
    ::testing::Values(
        SearchCase{"CaseMatters", QStringLiteral("hafez"), {}},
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
    // A search without hits must empty the list as well; otherwise the line from the search before
    // would stay and could be opened.
    EXPECT_EQ(searchf->ListBox1->count(), 0);
    // One box for three searches: the two that found something added none.
    EXPECT_EQ(takeBoxes().size(), 1u);
}

TEST_F(SearchTest, MoreHitsThanTheTableHoldsAreCutAtItsCapacityAndEveryLineOpens)
{
    const int capacity = content::SearchResultTable::kCapacity;
    winfixture::Book book;
    // Chapter 1 fills the table up to two places and chapter 2 offers three hits, at 0, 3 and 6.
    // The first two fit, so the cut falls in the middle of a chapter and the last record is
    // chapter 2 at 3. The third chapter adds nothing.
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
    // The table's last valid index is its capacity, not one less, because it starts at 1.
    EXPECT_EQ(SearchResults[capacity - 2].Chapter, 1);
    EXPECT_EQ(SearchResults[capacity].Chapter, 2);
    EXPECT_EQ(SearchResults[capacity].Start, 3);

    // The last line lies outside the viewport until the list is scrolled, and the click would miss
    // it.
    searchf->ListBox1->scrollToBottom();
    doubleClick(capacity - 1);
    ASSERT_TRUE(bookf->isVisible());
    EXPECT_EQ(bookf->RichEdit1->text(), QStringLiteral("xy xy xy"));
    EXPECT_EQ(bookf->RichEdit1->selStart(), 3);
    EXPECT_EQ(bookf->RichEdit1->selLength(), 2);
}

TEST_F(SearchTest, AChapterThatCannotBeStagedEndsTheSearchAndKeepsEarlierHits)
{
    winfixture::Book book = tenChapters();
    // The entry is emptied, not removed, so the chapters after it keep their numbers.
    book.chapters[4].clear();  // chapter 5 missing
    open(book);
    showSearch();
    search(QStringLiteral("text"));
    // The word starts at 10, after "chapter 1 ". Chapter 3 does not contain it, and chapters 6 to
    // 9 do but come after the failure, so they are absent.
    EXPECT_EQ(hits(), (std::vector<Hit>{{1, 10}, {2, 10}, {4, 10}}));
    const auto boxes = takeBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].kind, app::BoxKind::Error);
    EXPECT_EQ(boxes[0].text, QStringLiteral("Resource trial5 not found."));

    // The hits listed before the failure still open.
    doubleClick(1);
    ASSERT_TRUE(bookf->isVisible());
    EXPECT_EQ(bookf->RichEdit1->text(), QStringLiteral("chapter 2 text"));
}

TEST_F(SearchTest, DoubleClickWithNoHitChosenDoesNothing)
{
    open(tenChapters());
    showSearch();
    // Three situations are tried: a list that has not been filled, a filled list whose selection
    // was cleared, and a double click near the bottom of the viewport, below the three lines.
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
    // QWidget::focusWidget() gives the child the window remembers as focused, so the check does
    // not depend on the window being active.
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

TEST_F(SearchTest, TheBookItselfFindsAWordTypedOnAPersianKeyboard)
{
    if (!QFile::exists(QStringLiteral(HAFEZ_BOOK_PACKAGE)))
        GTEST_SKIP() << "no book package at " HAFEZ_BOOK_PACKAGE;
    openPackage(QStringLiteral(HAFEZ_BOOK_PACKAGE));
    showSearch();
    // Zuleikha, with the Farsi yeh the book's code page does not have.
    search(QStringLiteral("زلیخا"));
    EXPECT_TRUE(takeBoxes().empty());
    ASSERT_GE(searchf->ListBox1->count(), 1);
    EXPECT_EQ(SearchResults[1].Chapter, 3);
    doubleClick(0);
    ASSERT_TRUE(bookf->isVisible());
    EXPECT_EQ(bookf->ListBox1->currentRow(), 2);
    // The selection has the Arabic yeh although the query had the Farsi one, which shows that the
    // offsets fit the book's own spelling.
    EXPECT_EQ(bookf->RichEdit1->text().mid(bookf->RichEdit1->selStart(), bookf->RichEdit1->selLength()),
              QStringLiteral("زليخا"));
}

} // namespace
