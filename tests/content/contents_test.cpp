// The contents list's two limits, and the chapter count they are held to.
#include "content/contents.h"
#include "content/package.h"

#include <gtest/gtest.h>

using namespace content;

// Each case feeds one text and chapter count to a fresh list and compares every resulting line, so
// a missing, extra or uncut line fails. The two huge texts must still shrink to one cut line and
// to three empty ones.
TEST(Contents, ALineTooLongIsCutAndTheListEndsAtTheLastChapter)
{
    const QString longest(ContentsList::kLineLimit, u'ب');
    // The ellipsis comes on top of the limit: a line of kLineLimit + 1 letters keeps kLineLimit of
    // them and gains the mark.
    const QString cut = longest.first(ContentsList::kLineLimit) + u'\u2026';
    const struct {
        const char *name;
        QString text;
        // An upper bound only: 2 keeps a and b of four lines, 5 adds nothing to two lines, and 0
        // leaves the list empty.
        int chapters;
        QStringList lines;
    } cases[] = {
        {"a line at the limit", longest + u"\r\nb"_qs, 5, {longest, u"b"_qs}},
        {"one past it", longest + u"ب\r\nb"_qs, 5, {cut, u"b"_qs}},
        {"megabytes without a line end",
         QString(10'000'000, u'x'),
         5,
         {QString(ContentsList::kLineLimit, u'x') + u'\u2026'}},
        {"more lines than chapters", u"a\r\nb\r\nc\r\nd"_qs, 2, {u"a"_qs, u"b"_qs}},
        {"millions of lines", u"\r\n"_qs.repeated(3'000'000), 3, {u""_qs, u""_qs, u""_qs}},
        {"a book without chapters", u"a\r\nb"_qs, 0, {}},
    };
    for (const auto &c : cases) {
        ContentsList list;
        list.setText(c.text, c.chapters);
        EXPECT_EQ(list.lines(), c.lines) << c.name;
    }
}

TEST(Contents, TheLastChapterIsTheHighestChapterNumberInTheBook)
{
    const auto book = [](std::vector<QString> names) {
        std::vector<NewEntry> entries;
        for (const QString &name : names)
            entries.push_back({u"rtf"_qs, name, 1025, "x"});
        // Present in each book, so 900 would win if lastChapter went by the name without the type.
        entries.push_back({u"txt"_qs, u"trial900"_qs, 1025, "not a chapter"});
        return Package::fromBytes(serialize(entries));
    };
    EXPECT_EQ(lastChapter(book({})), 0);
    EXPECT_EQ(lastChapter(book({u"trial1"_qs, u"TRIAL2"_qs, u"trial168"_qs})), 168);
    // Accepting the leading zeros of trial007 would give 7 here; only trial3 counts.
    EXPECT_EQ(lastChapter(book({u"trial3"_qs, u"trial03x"_qs, u"trial"_qs, u"trialogue"_qs, u"trial007"_qs})),
              3);
}
