/*
 * Checks book metadata from its text form to what a reader is shown. Bytes go through
 * content::parseBookInfo into a BookInfo, and through content::serializeBookInfo back to bytes
 * that must parse to the same values. Bad input given straight to the parsers throws
 * content::Failure, while content::bookInfo, which takes the metadata out of a package, answers
 * damaged or absent metadata with an undeclared BookInfo. The last tests cover the display side,
 * where being a Persian book decides letters and digits. The tests share no state and can run in
 * any order.
 */
#include "content/bookinfo.h"
#include "content/failure.h"
#include "content/package.h"
#include "content/persiantext.h"

#include <gtest/gtest.h>

namespace {

using content::BookInfo;

TEST(BookInfo, ReadsWhatAManuscriptDeclares)
{
    // The input mixes what a hand-written file may hold: a UTF-8 byte order mark, a comment,
    // spaces around "=", an upper-case language, a quoted value with a comma, and sections out of
    // order.
    QStringList unknown;
    const BookInfo info = content::parseBookInfo(
        "\xEF\xBB\xBF; a comment\n[book]\ntitle = \xD8\xAF\xDB\x8C\xD9\x88\xD8\xA7\xD9\x86\nauthor=A\n"
        "language=FA\nid=org.example.b\ntitle-en=Divan\nmaintainer=P <p@example.org>\nfal=1-3, 7 ,5-5\ncolour=red\n[site2]\nurl=https://b\n"
        "[site1]\nlabel=\"Site, one\"\nurl=https://a\n[other]\nx=1\n",
        &unknown);
    EXPECT_TRUE(info.declared);
    EXPECT_EQ(info.title, QString::fromUtf8("\xD8\xAF\xDB\x8C\xD9\x88\xD8\xA7\xD9\x86"));
    EXPECT_EQ(info.language, u"fa");
    EXPECT_TRUE(info.isPersian());
    // "1-3, 7 ,5-5" expands to single chapters in ascending order: 1, 2, 3, then 5 from the
    // one-chapter range, then 7. Spaces around the commas do not matter.
    EXPECT_EQ(info.falChapters, (std::vector<int>{1, 2, 3, 5, 7}));
    ASSERT_EQ(info.sites.size(), 2u);
    // Sites follow the number in their section name, not their place in the text: [site2] is
    // written first, yet [site1] comes out as sites[0].
    EXPECT_EQ(info.sites[0].label, u"Site, one");
    EXPECT_EQ(info.sites[1].url, u"https://b");
    // Keys the parser does not know are reported as "section/key" and do not make it fail.
    EXPECT_EQ(unknown, (QStringList{QStringLiteral("book/colour"), QStringLiteral("other/x")}));

    // The stored form reads back to the same metadata, and is stable.
    const QByteArray stored = content::serializeBookInfo(info);
    const BookInfo again = content::parseBookInfo(stored);
    EXPECT_EQ(again.falChapters, info.falChapters);
    EXPECT_EQ(again.sites[0].label, info.sites[0].label);
    EXPECT_EQ(again.titleEnglish, u"Divan");
    EXPECT_EQ(again.maintainer, u"P <p@example.org>");
    EXPECT_EQ(content::serializeBookInfo(again), stored);
    // The list is written in its shortest form: neighbours 1, 2, 3 join into a range, and 5 and 7
    // stand alone, whatever the order in the manuscript.
    EXPECT_TRUE(stored.contains("fal=1-3,5,7\n"));
}

TEST(BookInfo, RefusesWhatIsNotMetadata)
{
    // In turn: a range starting below chapter 1, one running backwards, a word that is no number,
    // and one that would expand to two billion entries.
    for (const char *range : {"0-3", "5-2", "x", "1-2000000000"})
        EXPECT_THROW(content::parseChapterRanges(QString::fromLatin1(range)), content::Failure) << range;
    // The byte 0xFF can never occur in UTF-8, so the text cannot be decoded.
    EXPECT_THROW(content::parseBookInfo("[book]\ntitle=\xFF\n"), content::Failure);
    EXPECT_THROW(content::parseBookInfo(QByteArray(70000, 'a')), content::Failure);
}

TEST(BookInfo, PackageWithoutOrWithDamagedMetadataReadsEmpty)
{
    // A package needs no metadata to be readable, so the same call that reads good metadata must
    // not throw here.
    const auto chapter = content::chapterEntry(1, "{\\rtf1 a}");
    EXPECT_FALSE(content::bookInfo(content::Package::fromBytes(content::serialize({chapter}))).declared);
    const content::Package damaged = content::Package::fromBytes(
        content::serialize({chapter, {QStringLiteral("INFO"), QStringLiteral("BOOK"), 1025, "fal=\xFF"}}));
    EXPECT_FALSE(content::bookInfo(damaged).declared);
    const content::Package good = content::Package::fromBytes(content::serialize(
        {chapter, {QStringLiteral("info"), QStringLiteral("book"), 1025, "[book]\ntitle=T\nlanguage=en\n"}}));
    EXPECT_EQ(content::bookInfo(good).title, u"T");
    EXPECT_FALSE(content::bookInfo(good).isPersian());
}

} // namespace

// A Persian book shows its code page 1256 strings with the Persian yeh and
// kaf and Persian digits; any other book shows them as stored.
TEST(PersianText, CodePageStringsShownWithPersianLettersAndDigits)
{
    const struct {
        const char *name;
        QString stored;
        bool persian;
        QString shown;
    } cases[] = {
        {"Arabic yeh and kaf", QStringLiteral("الساقي ادر کاسا، شيرازي"), true,
         QStringLiteral("الساقی ادر کاسا، شیرازی")},
        {"the program's message", QStringLiteral("نتيجه اي يافت نشد"), true,
         QStringLiteral("نتیجه ای یافت نشد")},
        {"kaf", QStringLiteral("\u0643\u062C\u0627"), true, QStringLiteral("\u06A9\u062C\u0627")},
        {"digits of a contents line", QStringLiteral("12.\tغزل"), true, QStringLiteral("۱۲.\tغزل")},
        {"another book keeps them", QStringLiteral("شيرازي 12"), false, QStringLiteral("شيرازي 12")},
    };
    // Only the persian flag separates the last case from the others: its Arabic yeh and its digits
    // come back unchanged.
    for (const auto &c : cases)
        EXPECT_EQ(content::shownText(c.stored, c.persian), c.shown) << c.name;
}

TEST(PersianText, CoupletReferenceNamesAuthorPoemAndCouplet)
{
    content::BookInfo persian;
    persian.language = QStringLiteral("fa");
    persian.author = QStringLiteral("حافظ");
    content::BookInfo undeclared;
    const struct {
        const char *name;
        // A reference, so persian and undeclared must be declared before the table and outlive it.
        const content::BookInfo &info;
        int first, last;
        QString line;
    } cases[] = {
        {"one couplet", persian, 3, 3, QStringLiteral("— حافظ، غزل ۱۲، بیت ۳")},
        {"several", persian, 3, 5, QStringLiteral("— حافظ، غزل ۱۲، بیت ۳–۵")},
        {"a book without metadata", undeclared, 3, 3, QStringLiteral("— غزل ۱۲، بیت 3")},
    };
    // Equal first and last give one number, otherwise a range with an en dash. Without metadata
    // there is no author, and the couplet number keeps its Western digit, while the poem's title
    // is passed through as given.
    for (const auto &c : cases)
        EXPECT_EQ(content::coupletReference(c.info, QStringLiteral("غزل ۱۲"), c.first, c.last), c.line)
            << c.name;
}
