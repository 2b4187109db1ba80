#include "richtext/find.h"
#include "richtext/rtfformat.h"

#include <gtest/gtest.h>

#include <climits>
#include <ostream>
#include <vector>

using richtext::findText;
using richtext::Match;

namespace richtext {
void PrintTo(const Match &m, std::ostream *out)
{
    *out << "{" << m.start << ", " << m.length << "}";
}
} // namespace richtext

namespace {

const Match None{};

struct FindCase {
    const char *name;
    QString text;
    QString what;
    int from;
    int length;
    Match expected;
};

void runTable(const std::vector<FindCase> &table)
{
    for (const FindCase &c : table)
        EXPECT_EQ(findText(c.text, c.what, c.from, c.length), c.expected) << c.name;
}

// Whole text, as the reader and the search call it.
FindCase whole(const char *name, const QString &text, const QString &what, Match expected)
{
    return {name, text, what, 0, int(text.size()), expected};
}

// Arabic yeh, Farsi yeh, alef maksura; Arabic kaf, keheh.
const QString yA = QString(QChar(0x064A));
const QString yF = QString(QChar(0x06CC));
const QString yM = QString(QChar(0x0649));
const QString kA = QString(QChar(0x0643));
const QString kF = QString(QChar(0x06A9));
const QString ba = QString(QChar(0x0628));
const QString meem = QString(QChar(0x0645));

// The invisible characters, by name.
const QString zwnj = QStringLiteral("\u200C");
const QString zwj = QStringLiteral("\u200D");
const QString lrm = QStringLiteral("\u200E");
const QString rlm = QStringLiteral("\u200F");
const QString tatweel = QStringLiteral("\u0640");
const QString fatha = QStringLiteral("\u064E");
const QString kasra = QStringLiteral("\u0650");
const QString tanwin = QStringLiteral("\u064B");
const QString hamzaAbove = QStringLiteral("\u0654");
const QString lastMark = QStringLiteral("\u065F");
const QString superAlef = QStringLiteral("\u0670");
const QString lineBreak = QStringLiteral("\u2028");
const QString paragraphEnd = QStringLiteral("\u2029");
const QString cellMarker = QStringLiteral("\uFDD0");
const QString tableEnd = QStringLiteral("\uFDD1");
const QString noteMark = QString(QChar(richtext::NoteMarkChar));

const QString del = QStringLiteral("دل");

} // namespace

// Ranges, clamping, the empty text: the find's contract with its callers.
TEST(FindText, RangesAndExactMatches)
{
    const QString abc = QStringLiteral("abcabc");
    runTable({
        {"basic", abc, "ca", 0, 6, {2, 2}},
        {"from skips earlier hit", abc, "abc", 1, 5, {3, 3}},
        {"hit must end inside range", abc, "abc", 0, 5, {0, 3}},
        {"hit crossing range end", abc, "abc", 1, 4, None},
        {"hit at very end", "abcabd", "bd", 0, 6, {4, 2}},
        {"hit at very end from there", "abcabd", "bd", 4, 2, {4, 2}},
        {"not found", abc, "x", 0, 6, None},
        {"needle longer than text", "ab", "abc", 0, 2, None},
        {"empty needle", abc, "", 0, 6, None},
        {"empty text", "", "a", 0, 0, None},
        {"negative from clamps to 0", abc, "a", -5, 100, {0, 1}},
        {"negative length finds nothing", abc, "a", 0, -1, None},
        {"huge length clamps", abc, "c", 3, INT_MAX, {5, 1}},
        {"from past end", abc, "a", 100, 10, None},
        {"INT_MIN from, INT_MAX length", abc, "b", INT_MIN, INT_MAX, None},
        {"Latin case is ignored", "Saki saki", "saki", 0, 9, {0, 4}},
        {"Latin case is ignored, upper typed", "the saki", "SAKI", 0, 8, {4, 4}},
        {"Latin-1 letters ignore case", QStringLiteral("ÉTÉ"), QStringLiteral("été"), 0, 3, {0, 3}},
        {"case folding finds no other letter", "Hafez", "hafiz", 0, 5, None},
        {"surrogate pairs compare as units",
         QString::fromUtf8("a\U0001F600b"),
         QString::fromUtf8("\U0001F600b"),
         0,
         4,
         {1, 3}},
        {"only ignored characters find nothing", "a" + zwnj + tatweel + "b", zwnj + tatweel + fatha + zwj, 0,
         4, None},
        {"only spaces find nothing", "a  b", "  ", 0, 4, None},
        {"a space and marks find nothing", "a  b", " " + kasra + zwnj, 0, 4, None},
    });
}

// Letters that stand for one another, one unit for one.
TEST(FindText, LetterFormsFold)
{
    // "kitab" written with the book's Arabic kaf and yeh: kaf-teh-alef-beh-yeh.
    const QString bookWord = kA + QChar(0x062A) + QChar(0x0627) + ba + yA;
    const QString typed = kF + QChar(0x062A) + QChar(0x0627) + ba + yF;
    runTable({
        whole("Farsi yeh finds Arabic yeh", meem + yA, meem + yF, {0, 2}),
        whole("Arabic yeh finds Farsi yeh", meem + yF, meem + yA, {0, 2}),
        whole("alef maksura is a yeh", ba + yM, ba + yF, {0, 2}),
        {"yeh first char folds", ba + yF + ba, yA + ba, 0, 3, {1, 2}},
        whole("keheh finds Arabic kaf", ba + kA, kF, {1, 1}),
        whole("Arabic kaf finds keheh", ba + kF, kA, {1, 1}),
        {"typed word finds book word", "x " + bookWord, typed, 0, 7, {2, 5}},
        {"book word finds typed word", typed + " " + bookWord, bookWord, 1, 11, {6, 5}},
        whole("kaf is no yeh", kA, yA, None),
        whole("teh marbuta is a heh", QStringLiteral("خانة"), QStringLiteral("خانه"), {0, 4}),
        whole("heh goal is a heh", QStringLiteral("خان\u06C1"), QStringLiteral("خانه"), {0, 4}),
        whole("heh with hamza finds heh", QStringLiteral("خانه"), QStringLiteral("خانۀ"), {0, 4}),
        whole("heh with hamza finds heh and hamza mark", QStringLiteral("خانه") + hamzaAbove,
              QStringLiteral("خانۀ"), {0, 5}),
        whole("heh and hamza mark finds heh with hamza", QStringLiteral("خانۀ"),
              QStringLiteral("خانه") + hamzaAbove, {0, 4}),
        whole("hamza alefs are alef", QStringLiteral("أمر إذن ٱسم"), QStringLiteral("امر اذن اسم"), {0, 11}),
        whole("alef finds hamza alef", QStringLiteral("بأمر"), QStringLiteral("امر"), {1, 3}),
        whole("alef madda is no alef", QStringLiteral("جان"), QStringLiteral("آن"), None),
        whole("alef is no alef madda", QStringLiteral("آن"), QStringLiteral("ان"), None),
        whole("alef madda finds itself", QStringLiteral("جان آن"), QStringLiteral("آن"), {4, 2}),
        whole("waw with hamza is waw", QStringLiteral("مؤمن"), QStringLiteral("مومن"), {0, 4}),
        whole("Persian digits find Arabic-Indic digits", QStringLiteral("غزل ١٢"), QStringLiteral("۱۲"),
              {4, 2}),
        whole("ASCII digits find Persian digits", QStringLiteral("غزل ۴۹۵"), QStringLiteral("495"), {4, 3}),
        whole("Persian digits find ASCII digits", QStringLiteral("page 12"), QStringLiteral("۱۲"), {5, 2}),
        whole("digits keep their values", QStringLiteral("۱۳"), QStringLiteral("12"), None),
    });
}

// Marks and joiners never decide a match; the hit is the book's own span,
// without ignored characters at its edges but with the marks on its last letter.
TEST(FindText, IgnoredCharactersAndTheSpanOfAHit)
{
    const QString maykhaneh = QStringLiteral("میخانه");
    const QString withZwnj = QStringLiteral("می") + zwnj + QStringLiteral("خانه");
    runTable({
        whole("ZWNJ in the book", QStringLiteral("دل") + zwnj + QStringLiteral("ها"), QStringLiteral("دلها"),
              {0, 5}),
        whole("ZWJ and directional marks in the book", "a" + zwj + lrm + "b" + rlm + "c", "abc", {0, 6}),
        whole("vowel marks in the book", QStringLiteral("دَلِ"), del, {0, 4}),
        whole("vowel marks in the search text", del, QStringLiteral("دَلِ"), {0, 2}),
        whole("tatweel in the book", QStringLiteral("دلـها"), QStringLiteral("دلها"), {0, 5}),
        whole("tatweel in the search text", QStringLiteral("دلها"), QStringLiteral("دلـها"), {0, 4}),
        whole("superscript alef", QStringLiteral("رحم") + superAlef + QStringLiteral("ن"),
              QStringLiteral("رحمن"), {0, 5}),
        whole("last Quranic mark", "ab" + lastMark + "c", "abc", {0, 4}),
        whole("span longer than the search text", "x " + withZwnj, maykhaneh, {2, 7}),
        whole("span shorter than the search text", "x " + maykhaneh, withZwnj, {2, 6}),
        whole("span shorter than marks typed", del,
              fatha + QStringLiteral("د") + tanwin + kasra + QStringLiteral("ل") + fatha, {0, 2}),
        whole("ignored before the first letter stay out", tatweel + zwnj + del, del, {2, 2}),
        whole("tatweel after the last letter stays out", del + tatweel, del, {0, 2}),
        whole("ZWNJ after the last letter stays out", del + zwnj + QStringLiteral("ها"), del, {0, 2}),
        whole("marks on the last letter are in", del + kasra + tanwin + " x", del, {0, 4}),
        whole("marks, then tatweel: only the marks", del + kasra + tatweel, del, {0, 3}),
        whole("marks on the last letter at the very end", QStringLiteral("ب ") + del + kasra, del, {2, 3}),
        {"marks past the range end stay out", del + kasra, del, 0, 2, {0, 2}},
        {"ignored inside, hit at the very end of the range",
         "x" + QStringLiteral("د") + zwnj + QStringLiteral("ل"),
         del,
         0,
         4,
         {1, 3}},
        {"ignored inside, hit crossing the range end", "x" + QStringLiteral("د") + zwnj + QStringLiteral("ل"),
         del, 0, 3, None},
        {"ignored inside, hit at the very start of the range",
         "x" + QStringLiteral("د") + zwnj + QStringLiteral("ل"),
         del,
         1,
         3,
         {1, 3}},
        {"ignored inside, hit crossing the range start", QStringLiteral("د") + zwnj + QStringLiteral("ل"),
         del, 1, 2, None},
        {"gap inside, hit crossing the range start", QStringLiteral("می زند"), QStringLiteral("می زند"), 1, 5,
         None},
    });
}

// A space in the search text: between letters any run of spaces and ZWNJs, or
// none; at either end a word edge.
TEST(FindText, SpacesAndWordEdges)
{
    const QString mi = QStringLiteral("می");
    const QString zanad = QStringLiteral("زند");
    const QString miZanad = QStringLiteral("می زند");
    runTable({
        whole("space finds space", "x " + miZanad, miZanad, {2, 6}),
        whole("space finds nothing between", mi + zanad, miZanad, {0, 5}),
        whole("space finds ZWNJ", mi + zwnj + zanad, miZanad, {0, 6}),
        whole("space finds a run of spaces and ZWNJs", mi + "  " + zwnj + tatweel + " " + zanad, miZanad,
              {0, 10}),
        whole("ZWNJ finds space", mi + " " + zanad, mi + zwnj + zanad, {0, 6}),
        whole("ZWNJ finds nothing between", mi + zanad, mi + zwnj + zanad, {0, 5}),
        whole("spaces typed twice are one gap", mi + " " + zanad, mi + "  " + zwnj + " " + zanad, {0, 6}),
        whole("the book's space is never skipped", QStringLiteral("د ل"), del, None),
        whole("the book's no-break space is never skipped", QStringLiteral("د\u00A0ل"), del, None),
        whole("the gap does not cross a line break", mi + lineBreak + zanad, miZanad, None),
        whole("the gap does not cross a paragraph end", mi + paragraphEnd + zanad, miZanad, None),
        whole("Latin words too", "one  two", "one two", {0, 8}),

        whole("end edge skips the longer word", QStringLiteral("دلم دل و"), del + " ", {4, 2}),
        whole("end edge at the end of the text", QStringLiteral("دلم ") + del, del + " ", {4, 2}),
        whole("end edge at a line break", del + lineBreak, del + " ", {0, 2}),
        whole("end edge at a paragraph end", QStringLiteral("دلم") + paragraphEnd + del + paragraphEnd,
              del + " ", {4, 2}),
        whole("end edge at a ZWNJ", del + zwnj + QStringLiteral("ها"), del + " ", {0, 2}),
        whole("end edge at a table's end", del + tableEnd, del + " ", {0, 2}),
        // A note's mark glued to the word it follows ("...و در دل2").
        whole("end edge at a note's mark", del + noteMark + cellMarker, del + " ", {0, 2}),
        whole("end edge at a mark of two digits", del + noteMark + noteMark + " x", del + " ", {0, 2}),
        whole("start edge after a note's mark", noteMark + del, " " + del, {1, 2}),
        whole("a mark is never a letter of a hit", QStringLiteral("دل") + noteMark + QStringLiteral("ها"),
              QStringLiteral("دلها"), None),
        whole("end edge through the last letter's marks", del + kasra + " x", del + " ", {0, 3}),
        whole("end edge through tatweel", del + tatweel + " x", del + " ", {0, 2}),
        whole("end edge not through ZWJ to a letter", del + zwj + QStringLiteral("م"), del + " ", None),
        whole("start edge skips the longer word", QStringLiteral("بدل دل"), " " + del, {4, 2}),
        whole("start edge at the start of the text", del, " " + del, {0, 2}),
        whole("start edge at a cell marker", cellMarker + del, " " + del, {1, 2}),
        whole("start edge after a paragraph end", QStringLiteral("بدل") + paragraphEnd + del, " " + del,
              {4, 2}),
        whole("start edge: the marks before belong to the letter before", QStringLiteral("ب") + kasra + del,
              " " + del, None),
        whole("both edges", QStringLiteral("دلم بدل دل"), " " + del + " ", {8, 2}),
        whole("ZWNJ at the ends is no edge", QStringLiteral("دلم"), zwnj + del + zwnj, {0, 2}),
        whole("an edge and an inner gap", QStringLiteral("نمی‌زندش می زند"),
              " " + miZanad + " ", {9, 6}),
        {"the start edge is judged on the text, not the range", QStringLiteral("بدل"), " " + del, 1, 2, None},
        {"the end edge is judged on the text, not the range", QStringLiteral("دلم"), del + " ", 0, 2, None},
    });
}

// The reader's and the search's walk: each find starts after the last hit.
TEST(FindText, WalkDoesNotOverlap)
{
    const QString text = QStringLiteral("aaaa");
    std::vector<int> hits;
    int start = 0;
    for (Match m; (m = findText(text, "aa", start, int(text.size()) - start)).found();) {
        hits.push_back(m.start);
        start = m.end();
        ASSERT_LE(hits.size(), 3u);
    }
    EXPECT_EQ(hits, (std::vector<int>{0, 2}));
}

// Spans of every length in one walk, each continuing after the last span.
TEST(FindText, WalkContinuesAfterEachSpan)
{
    const QString text =
        QStringLiteral("میخانه و می‌خانه و می  خانه و میـخانه");
    const richtext::FindPattern pattern(QStringLiteral("می خانه"));
    std::vector<Match> hits;
    for (Match m; (m = pattern.find(text, hits.empty() ? 0 : hits.back().end(),
                                    int(text.size()) - (hits.empty() ? 0 : hits.back().end())))
                      .found();) {
        hits.push_back(m);
        ASSERT_LE(hits.size(), 4u);
    }
    EXPECT_EQ(hits, (std::vector<Match>{{0, 6}, {9, 7}, {19, 8}, {30, 7}}));
}

TEST(FindText, WalkFindsEveryHitInLongText)
{
    QString text;
    for (int i = 0; i < 5000; ++i)
        text += (i % 2 ? ba + yA : ba + yF) + QStringLiteral(" ") + kA + QStringLiteral("\u2029");
    int count = 0;
    int last = -1;
    for (int p = 0; (p = findText(text, ba + yF, p, int(text.size()) - p).start) != -1; p += 2) {
        EXPECT_GT(p, last);
        last = p;
        ++count;
    }
    EXPECT_EQ(count, 5000);
}
