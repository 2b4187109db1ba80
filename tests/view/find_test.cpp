#include "richtext/find.h"

#include <gtest/gtest.h>

#include <climits>
#include <vector>

using richtext::findText;

namespace {

struct FindCase {
    const char *name;
    QString text;
    QString what;
    int from;
    int length;
    int expected;
};

// Arabic yeh, Farsi yeh, alef maksura; Arabic kaf, keheh.
const QString yA = QString(QChar(0x064A));
const QString yF = QString(QChar(0x06CC));
const QString yM = QString(QChar(0x0649));
const QString kA = QString(QChar(0x0643));
const QString kF = QString(QChar(0x06A9));
const QString ba = QString(QChar(0x0628));
const QString meem = QString(QChar(0x0645));

std::vector<FindCase> cases()
{
    const QString abc = QStringLiteral("abcabc");
    // "kitab" written with the book's Arabic kaf and yeh: kaf-teh-alef-beh-yeh.
    const QString bookWord = kA + QChar(0x062A) + QChar(0x0627) + ba + yA;
    const QString typed = kF + QChar(0x062A) + QChar(0x0627) + ba + yF;
    return {
        {"basic", abc, "ca", 0, 6, 2},
        {"from skips earlier hit", abc, "abc", 1, 5, 3},
        {"hit must end inside range", abc, "abc", 0, 5, 0},
        {"hit crossing range end", abc, "abc", 1, 4, -1},
        {"hit at very end", "abcabd", "bd", 0, 6, 4},
        {"hit at very end from there", "abcabd", "bd", 4, 2, 4},
        {"not found", abc, "x", 0, 6, -1},
        {"needle longer than text", "ab", "abc", 0, 2, -1},
        {"empty needle", abc, "", 0, 6, -1},
        {"empty text", "", "a", 0, 0, -1},
        {"negative from clamps to 0", abc, "a", -5, 100, 0},
        {"negative length finds nothing", abc, "a", 0, -1, -1},
        {"huge length clamps", abc, "c", 3, INT_MAX, 5},
        {"from past end", abc, "a", 100, 10, -1},
        {"INT_MIN from, INT_MAX length", abc, "b", INT_MIN, INT_MAX, -1},
        {"case matters", "Hafez hafez", "hafez", 0, 11, 6},
        {"case matters, no hit", "HAFEZ", "hafez", 0, 5, -1},
        {"Farsi yeh finds Arabic yeh", meem + yA, meem + yF, 0, 2, 0},
        {"Arabic yeh finds Farsi yeh", meem + yF, meem + yA, 0, 2, 0},
        {"alef maksura is a yeh", ba + yM, ba + yF, 0, 2, 0},
        {"yeh first char folds", ba + yF + ba, yA + ba, 0, 3, 1},
        {"keheh finds Arabic kaf", ba + kA, kF, 0, 2, 1},
        {"Arabic kaf finds keheh", ba + kF, kA, 0, 2, 1},
        {"typed word finds book word", "x " + bookWord, typed, 0, 7, 2},
        {"book word finds typed word", typed + " " + bookWord, bookWord, 1, 11, 6},
        {"kaf is no yeh", kA, yA, 0, 1, -1},
        {"surrogate pairs compare as units", QString::fromUtf8("a\U0001F600b"), QString::fromUtf8("\U0001F600b"), 0, 4, 1},
    };
}

} // namespace

TEST(FindText, Table)
{
    for (const FindCase &c : cases())
        EXPECT_EQ(findText(c.text, c.what, c.from, c.length), c.expected) << c.name;
}

// The reader's and the search's walk: each find starts after the last hit.
TEST(FindText, WalkDoesNotOverlap)
{
    const QString text = QStringLiteral("aaaa");
    std::vector<int> hits;
    int start = 0;
    for (int p; (p = findText(text, "aa", start, text.size() - start)) != -1;) {
        hits.push_back(p);
        start = p + 2;
        ASSERT_LE(hits.size(), 3u);
    }
    EXPECT_EQ(hits, (std::vector<int>{0, 2}));
}

TEST(FindText, WalkFindsEveryHitInLongText)
{
    QString text;
    for (int i = 0; i < 5000; ++i)
        text += (i % 2 ? ba + yA : ba + yF) + QStringLiteral(" ") + kA + QStringLiteral("\u2029");
    int count = 0;
    int last = -1;
    for (int p = 0; (p = findText(text, ba + yF, p, int(text.size()) - p)) != -1; p += 2) {
        EXPECT_GT(p, last);
        last = p;
        ++count;
    }
    EXPECT_EQ(count, 5000);
}
