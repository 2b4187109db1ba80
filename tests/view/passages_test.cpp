// A chapter's passages, the units a remembered place is kept by: a couplet
// set as one paragraph and the same couplet set as a two-cell table row are
// one passage each, with one fingerprint, so a bookmark outlives a rebuilt
// book that sets its verse the other way.

#include "richtext/passages.h"
#include "richtext/positionmap.h"
#include "richtext/rtfload.h"

#include <QTextDocument>

#include <gtest/gtest.h>

using namespace richtext;

namespace {

struct Chapter {
    std::unique_ptr<QTextDocument> document;
    std::vector<Passage> list;
    QString text;

    explicit Chapter(const QByteArray &rtf)
        : document(loadDocument(rtf)), list(passages(*document)), text(textOf(*document))
    { }
    QString fingerprint(int i) const
    {
        const Passage &p = list.at(std::size_t(i));
        return passageFingerprint(QStringView(text).sliced(p.start, p.end - p.start));
    }
};

// The title, two couplets and an empty paragraph between them, in the two
// settings; the second couplet carries a note mark in one of them only.
const QByteArray kParagraphs = "{\\rtf1\\ansi\\ansicpg1256 {\\rtlpar Title\\par}\\par "
                               "{\\rtlpar first half\\line second half\\par}"
                               "{\\rtlpar third half\\line fourth half 2\\par}}";
const QByteArray kTableRows = "{\\rtf1\\ansi\\ansicpg1256 {\\rtlpar Title\\par}\\par "
                              "\\trowd\\taprtl\\cellx3000\\cellx6000 \\pard\\intbl first half\\cell "
                              "\\pard\\intbl second half\\cell\\row "
                              "\\trowd\\taprtl\\cellx3000\\cellx6000 \\pard\\intbl third half\\cell "
                              "\\pard\\intbl fourth half\\cell\\row \\pard\\par}";

TEST(Passages, ACoupletIsOnePassageAsAParagraphOrATableRow)
{
    const Chapter paragraphs(kParagraphs), rows(kTableRows);
    ASSERT_EQ(paragraphs.list.size(), 3u); // the empty paragraph is none
    ASSERT_EQ(rows.list.size(), 3u);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(paragraphs.fingerprint(i), rows.fingerprint(i)) << "passage " << i;
    EXPECT_NE(paragraphs.fingerprint(1), paragraphs.fingerprint(2));
    // A row's passage spans both its cells.
    const Passage &row = rows.list[1];
    EXPECT_TRUE(rows.text.mid(row.start, row.end - row.start).contains(QStringLiteral("first half")));
    EXPECT_TRUE(rows.text.mid(row.start, row.end - row.start).contains(QStringLiteral("second half")));
}

TEST(Passages, APositionBelongsToItsPassageUpToItsEnd)
{
    const Chapter chapter(kParagraphs);
    const Passage &second = chapter.list[1];
    EXPECT_EQ(passageAt(chapter.list, 0), 0);
    EXPECT_EQ(passageAt(chapter.list, second.start), 1);
    EXPECT_EQ(passageAt(chapter.list, second.end), 1); // beside a short line's end
    EXPECT_EQ(passageAt(chapter.list, second.end + 1), 2);
    EXPECT_EQ(passageAt(chapter.list, 100000), 2);
    EXPECT_EQ(passageAt({}, 0), -1);
}

TEST(Passages, APassageIsFoundByItsIndexElseByItsTextNeverElsewhere)
{
    const Chapter chapter(kParagraphs);
    const auto text = [&chapter](const Passage &p) {
        return QStringView(chapter.text).sliced(p.start, p.end - p.start);
    };
    const QString second = chapter.fingerprint(1);
    EXPECT_EQ(findPassage(chapter.list, 1, second, text), 1);
    EXPECT_EQ(findPassage(chapter.list, 9, second, text), 1); // moved: found by its text
    EXPECT_EQ(findPassage(chapter.list, 1, QStringLiteral("0000000000000000"), text), -1);
    EXPECT_EQ(findPassage(chapter.list, 2, QString(), text), 2); // no fingerprint: the index alone
}

TEST(Passages, FingerprintsIgnoreMarksSpacingAndLetterForms)
{
    EXPECT_EQ(passageFingerprint(u"دل می‌رود ز دستم"),
              passageFingerprint(u"دل مي رود ز دستم ۱"));
    EXPECT_EQ(passageFingerprint(u"کار"), passageFingerprint(u"كار"));
    EXPECT_NE(passageFingerprint(u"دل"), passageFingerprint(u"دلم"));
    EXPECT_EQ(passageWords(u"one two three four", 9), QStringLiteral("one two…"));
}

// A passage's first words as the bookmarks window lists them: its hemistichs
// and paragraphs one after the other, without the note marks the text holds.
TEST(Passages, FirstWordsRunOnWithoutNoteMarks)
{
    const struct {
        std::u16string_view text;
        QString words;
    } cases[] = {
        {u"first half\uFDD2\uFDD0second half\uFDD2\uFDD2\uFDD1", QStringLiteral("first half second half")},
        {u"\uFDD2 a note\u2029its second line\u2028end", QStringLiteral("a note its second line end")},
        {u"tab\tand  spaces ", QStringLiteral("tab and spaces")},
    };
    for (const auto &c : cases)
        EXPECT_EQ(passageWords(c.text), c.words)
            << QString::fromUtf16(c.text.data(), c.text.size()).toStdString();
}

} // namespace
