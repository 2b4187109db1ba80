// The whole-book search over chapters held in memory: hit spans in the
// table, and the line of verse handed on with every hit.

#include "content/booksearch.h"
#include "richtext/rtfformat.h"

#include <gtest/gtest.h>

#include <vector>

using namespace content;

namespace {

const QString kLine = QStringLiteral("\u2028");      // between the halves of a couplet
const QString kParagraph = QStringLiteral("\u2029"); // after a couplet
// A Unicode noncharacter, so it cannot be mistaken for a letter of the verse.
const QString kCell = QStringLiteral("\uFDD0");
const QString kEllipsis = QStringLiteral("\u2026");

// start and length count in text, hitStart counts in the expected line.
struct LineCase {
    const char *name;
    QString text;
    int start, length;
    QString line;
    int hitStart;
};

const QString kMark = QString(QChar(richtext::NoteMarkChar));

// The hit is written as the part of `line` from hitStart with the hit's length.
TEST(HitLine, IsTheLineBetweenBreaksAroundTheHit)
{
    // Each side must be longer than kHitLineContext, or the line would not be cut and no ellipsis
    // would appear.
    const QString longLine =
        QString(300, QLatin1Char('a')) + QStringLiteral("HIT") + QString(300, QLatin1Char('b'));
    // In the first case "title" and its break take 0 to 5, "one two" 6 to 12 and the line break
    // 13, so "three four" starts at 14 and the hit at 20 is 6 into it. Whatever is dropped or
    // added before the hit moves hitStart: with note marks, 6 less the line's start at 1 less one
    // mark gives 4, and in the cut line the leading ellipsis adds 1 to kHitLineContext.
    const std::vector<LineCase> cases = {
        {"second half of a couplet", "title" + kParagraph + "one two" + kLine + "three four" + kParagraph, 20,
         4, "three four", 6},
        {"first half of a couplet", "one two" + kLine + "three", 4, 3, "one two", 4},
        {"whole text is one line", "just this", 5, 4, "just this", 5},
        {"hit at the very end", "x" + kParagraph + "ab cd", 5, 2, "ab cd", 3},
        {"hit at the very start", "ab cd" + kParagraph + "x", 0, 2, "ab cd", 0},
        {"plain-text line ends", "one\r\ntwo three\nfour", 9, 5, "two three", 4},
        {"table cells end lines", kCell + "left" + kCell + "right cell" + QStringLiteral("\uFDD1"), 6, 5,
         "right cell", 0},
        {"spaces at the ends are dropped", kLine + "  word  " + kLine, 3, 4, "word", 0},
        {"an empty hit still has its line", "ab" + kLine + "cd", 3, 0, "cd", 0},
        {"long line cut on both sides", longLine, 300, 3,
         kEllipsis + QString(kHitLineContext, QLatin1Char('a')) + "HIT"
             + QString(kHitLineContext, QLatin1Char('b')) + kEllipsis,
         kHitLineContext + 1},
        {"line ending just inside the context is not cut", QString(kHitLineContext, QLatin1Char('a')) + "HIT",
         kHitLineContext, 3, QString(kHitLineContext, QLatin1Char('a')) + "HIT", kHitLineContext},
        {"out-of-range hit is clamped", "abc", 10, 5, "abc", 3},
        // "...مژگان را3": the verse shows without its note's mark.
        {"note marks are left out", kCell + "one" + kMark + " two" + kMark + kMark + kCell, 6, 3, "one two",
         4},
    };
    for (const LineCase &c : cases) {
        const HitLine line = hitLine(c.text, c.start, c.length);
        EXPECT_EQ(line.text, c.line) << c.name;
        EXPECT_EQ(line.hitStart, c.hitStart) << c.name;
        // The hit must read the same in the line as in the text. The clamp gives the out-of-range
        // case an empty hit at 3. The comparison relies on no case having a note mark inside its
        // hit.
        EXPECT_EQ(line.text.mid(line.hitStart, line.hitLength),
                  c.text.mid(std::clamp(c.start, 0, int(c.text.size())), c.length))
            << c.name;
    }
}

// Stands in for a real book by owning its chapters as plain strings, so a test knows each position
// in them.
class MemoryChapters : public ChapterSource {
public:
    explicit MemoryChapters(QStringList chapters) : m_chapters(std::move(chapters)) { }
    // Chapters count from 1, the list from 0. The returned reference points into m_chapters and is
    // good only while this object lives.
    const QString &chapterText(int n) override { return m_chapters.at(n - 1); }

private:
    QStringList m_chapters;
};

// One hit as the callback received it, copied so that it can be compared after the search has
// ended.
struct Listed {
    int chapter, start, length;
    QString line, hit;
    bool operator==(const Listed &) const = default;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// Listed. Without it a failed comparison would print raw bytes.
void PrintTo(const Listed &l, std::ostream *out)
{
    *out << "chapter " << l.chapter << " {" << l.start << ", " << l.length << "} line \""
         << l.line.toStdString() << "\" hit \"" << l.hit.toStdString() << "\"";
}

// Runs searchBook over the given chapters and returns the hits in the order they were handed on.
// The table is the caller's, so that a test can compare it with the list.
std::vector<Listed> search(const QStringList &chapters, const QString &what, SearchResultTable &results)
{
    MemoryChapters source(chapters);
    ChapterTitleTable titles;
    titles.assign({QStringLiteral("1. one"), QStringLiteral("2. two")});
    std::vector<Listed> listed;
    searchBook(source, what, int(chapters.size()), titles, results,
               [&listed](const Tser_table &record, const HitLine &line) {
                   // The hit is cut out of the line, not out of the chapter, so a wrong hitStart
                   // or hitLength shows up as wrong text.
                   listed.push_back({record.Chapter, record.Start, record.Length, line.text,
                                     line.text.mid(line.hitStart, line.hitLength)});
               });
    return listed;
}

} // namespace

// The table holds the book's own span and every hit comes with its own line,
// so hits in one poem no longer all read the same.
TEST(BookSearch, StoresTheBooksSpanAndHandsOnTheLineOfEachHit)
{
    // The heading takes 0 to 4 and its break 5, so the first half starts at 6 and its hit at 10.
    // That hit is 7 long because the zero-width non-joiner inside the word counts. The second half
    // starts at 18 and its hit at 21, with 6 letters.
    const QString poem = QStringLiteral("غزل ۱") + kParagraph + QStringLiteral("جام می‌خانه")
        + kLine + QStringLiteral("در میخانه") + kParagraph;
    const QStringList chapters = {poem, QStringLiteral("no hit here"),
                                  QStringLiteral("Note") + kParagraph + QStringLiteral("به می خانه رفت")};
    SearchResultTable results;
    const std::vector<Listed> listed = search(chapters, QStringLiteral("میخانه"), results);
    // Typed without a space, the word matches both the joined spelling and the one with the
    // non-joiner, but not chapter 3, where a real space divides it.
    EXPECT_EQ(listed,
              (std::vector<Listed>{
                  {1, 10, 7, QStringLiteral("جام می‌خانه"), QStringLiteral("می‌خانه")},
                  {1, 21, 6, QStringLiteral("در میخانه"), QStringLiteral("میخانه")},
              }));
    // The table agrees with what was listed.
    EXPECT_EQ(results[2].Start, 21);
    // Entry 2 of the table is the second hit, listed[1]: the table counts from 1.
    EXPECT_EQ(results[2].Length, 6);
    EXPECT_EQ(results[2].Title, QStringLiteral("1. one"));

    // With the space typed, the spelling with a space is found too.
    const std::vector<Listed> spaced = search(chapters, QStringLiteral("می خانه"), results);
    // The typed space adds a spelling and loses none: the two hits of chapter 1 stay. In chapter 3
    // "Note" and its break take 0 to 4, and three more characters put the hit at 8.
    ASSERT_EQ(spaced.size(), 3u);
    EXPECT_EQ(spaced[2], (Listed{3, 8, 7, QStringLiteral("به می خانه رفت"), QStringLiteral("می خانه")}));
}

TEST(BookSearch, ATextOfOnlyMarksAndSpacesReadsNoChapter)
{
    class Refusing : public ChapterSource {
    public:
        // Any attempt to read a chapter throws and so fails the test, which a count of 0 hits
        // alone would not show.
        const QString &chapterText(int) override { throw std::logic_error("read a chapter"); }
    } source;
    ChapterTitleTable titles;
    SearchResultTable results;
    // The last text is a vowel mark, a tatweel and a zero-width non-joiner: not empty, yet without
    // a letter to look for.
    for (const QString &what : {QString(), QStringLiteral("  "), QStringLiteral("\u064E\u0640\u200C")}) {
        const BookSearchOutcome outcome =
            searchBook(source, what, 3, titles, results, [](const Tser_table &, const HitLine &) {});
        EXPECT_EQ(outcome.hits, 0);
    }
}
