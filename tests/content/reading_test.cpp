// The reader's ways about the book that need no window: the way back as a
// table of moves, the fal's pool and draw, a typed chapter number.

#include "content/bookinfo.h"
#include "content/history.h"
#include "content/pick.h"

#include <QFile>
#include <QRandomGenerator>

#include <gtest/gtest.h>

#include <set>

using namespace content;

namespace {

// One move of the table: what the reader does, where it is when it does it,
// and where it must then be.
struct Move {
    enum Kind { Go, Back, Forward } kind;
    Place here;
    Place to;       // for Go
    Place expected; // where the reader is after the move ({} when it stays)
};

struct HistoryCase {
    const char *name;
    std::vector<Move> moves;
};

const HistoryCase kHistoryCases[] = {
    {"back from the second chapter opened",
     {{Move::Go, {}, {3, 0}, {3, 0}}, {Move::Go, {3, 0}, {5, 0}, {5, 0}}, {Move::Back, {5, 0}, {}, {3, 0}}}},
    {"back then forward returns to where the reader had scrolled",
     {{Move::Go, {}, {3, 0}, {3, 0}},
      {Move::Go, {3, 120}, {5, 0}, {5, 0}},
      {Move::Back, {5, 40}, {}, {3, 120}},
      {Move::Forward, {3, 120}, {}, {5, 40}}}},
    {"nothing before the first place, nothing after the last",
     {{Move::Back, {}, {}, {}},
      {Move::Go, {}, {3, 0}, {3, 0}},
      {Move::Back, {3, 0}, {}, {}},
      {Move::Forward, {3, 0}, {}, {}}}},
    {"a move from the middle drops the places ahead",
     {{Move::Go, {}, {1, 0}, {1, 0}},
      {Move::Go, {1, 0}, {2, 0}, {2, 0}},
      {Move::Go, {2, 0}, {3, 0}, {3, 0}},
      {Move::Back, {3, 0}, {}, {2, 0}},
      {Move::Back, {2, 0}, {}, {1, 0}},
      {Move::Go, {1, 0}, {9, 0}, {9, 0}},
      {Move::Forward, {9, 0}, {}, {}},
      {Move::Back, {9, 0}, {}, {1, 0}}}},
    {"a note jump and its return are two moves in one chapter",
     {{Move::Go, {}, {7, 0}, {7, 0}},
      {Move::Go, {7, 30}, {7, 900}, {7, 900}},
      {Move::Go, {7, 900}, {7, 35}, {7, 35}},
      {Move::Back, {7, 35}, {}, {7, 900}},
      {Move::Back, {7, 900}, {}, {7, 30}}}},
    {"going where the reader already is adds nothing",
     {{Move::Go, {}, {4, 0}, {4, 0}}, {Move::Go, {4, 0}, {4, 0}, {4, 0}}, {Move::Back, {4, 0}, {}, {}}}},
    {"a first move from a chapter shown before any move starts there",
     {{Move::Go, {6, 50}, {8, 0}, {8, 0}}, {Move::Back, {8, 0}, {}, {6, 50}}}},
};

class HistoryTable : public ::testing::TestWithParam<HistoryCase> { };

TEST_P(HistoryTable, Moves)
{
    History history;
    Place at;
    int step = 0;
    for (const Move &move : GetParam().moves) {
        SCOPED_TRACE(::testing::Message() << "move " << ++step);
        std::optional<Place> shown;
        if (move.kind == Move::Go) {
            history.go(move.here, move.to);
            shown = move.to;
        } else {
            shown = move.kind == Move::Back ? history.back(move.here) : history.forward(move.here);
        }
        const Place expected = move.expected.chapter ? move.expected : move.here;
        at = shown.value_or(move.here);
        EXPECT_EQ(at.chapter, expected.chapter);
        EXPECT_EQ(at.position, expected.position);
    }
}

INSTANTIATE_TEST_SUITE_P(Reading, HistoryTable, ::testing::ValuesIn(kHistoryCases), [](const auto &info) {
    std::string name = info.param.name;
    for (char &c : name)
        if (!std::isalnum(static_cast<unsigned char>(c)))
            c = '_';
    return name;
});

TEST(History, KeepsItsLastPlacesOnly)
{
    History history;
    for (int chapter = 1; chapter <= History::kLength + 20; ++chapter)
        history.go({chapter - 1, 0}, {chapter, 0});
    EXPECT_EQ(int(history.places().size()), History::kLength);
    EXPECT_EQ(history.places().front().chapter, 21);
    EXPECT_EQ(history.places().back().chapter, History::kLength + 20);
}

// The Divan's own metadata, as the build packs it: its ghazals, never the
// credits chapter after them.
TEST(Fal, TheDivansPoolIsItsGhazalsAndEveryDrawIsInIt)
{
    QFile ini(QStringLiteral(HAFEZ_SOURCE_DIR "/resources/book.ini"));
    ASSERT_TRUE(ini.open(QIODevice::ReadOnly));
    const BookInfo info = parseBookInfo(ini.readAll());
    const std::vector<int> pool = falPool(info, 496);
    ASSERT_EQ(pool.size(), 495u);
    EXPECT_EQ(pool.front(), 1);
    EXPECT_EQ(pool.back(), 495);

    // A seeded generator, so a failure repeats; every draw falls in the pool,
    // and a few thousand reach nearly every ghazal.
    QRandomGenerator generator(22);
    std::set<int> drawn;
    for (int i = 0; i < 5000; ++i) {
        const int chapter = drawFal(pool, generator);
        ASSERT_GE(chapter, 1);
        ASSERT_LE(chapter, 495);
        drawn.insert(chapter);
    }
    EXPECT_GT(drawn.size(), 480u);
}

TEST(Fal, APoolKeepsOnlyTheBooksChaptersAndABookWithoutOneHasNoFal)
{
    BookInfo info;
    info.falChapters = {0, 2, 3, 9};
    EXPECT_EQ(falPool(info, 3), (std::vector<int>{2, 3}));
    QRandomGenerator generator(1);
    EXPECT_EQ(drawFal(falPool(BookInfo{}, 100), generator), 0);
}

TEST(ChapterNumber, LatinPersianAndArabicDigits)
{
    const struct {
        const char16_t *typed;
        int chapter;
    } cases[] = {
        {u"12", 12}, {u" ۱۲ ", 12}, {u"١٢", 12}, {u"۴۹۵", 495}, {u"496", 0}, {u"0", 0},
        {u"", 0},    {u"۱2", 12},   {u"12a", 0}, {u"-3", 0},    {u"1 2", 0}, {u"99999999999999999999", 0},
    };
    for (const auto &c : cases)
        EXPECT_EQ(parseChapterNumber(QStringView(c.typed), 495), c.chapter)
            << QString::fromUtf16(c.typed).toStdString();
}

} // namespace
