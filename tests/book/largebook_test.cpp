// The large test book the largebook fixture makes: the size profile the
// benchmarks and load tests rely on.

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

namespace {

TEST(LargeBook, HasTheSizeProfileAndAContentsLinePerChapter)
{
    const QDir dir(QStringLiteral(HAFEZ_BINARY_DIR "/largebook"));
    if (!dir.exists(QStringLiteral("contents.txt")))
        GTEST_SKIP() << "no large book (the largebook fixture needs the shared book material)";
    // A smallest of -1 means no chapter has been measured yet. Starting at 0 would make 0 the
    // minimum for good.
    qint64 total = 0, smallest = -1, largest = 0;
    for (int n = 1; n <= 168; ++n) {
        QFile f(dir.filePath(QStringLiteral("chapters/%1.rtf").arg(n)));
        // The assertion ends the test at the first chapter that cannot be opened, so the sums
        // below are compared only after all 168 were read.
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << "chapter " << n;
        const QByteArray rtf = f.readAll();
        EXPECT_TRUE(rtf.startsWith("{\\rtf1\\adeflang1025\\ansi\\ansicpg1256")) << "chapter " << n;
        total += rtf.size();
        smallest = smallest < 0 ? rtf.size() : std::min<qint64>(smallest, rtf.size());
        largest = std::max<qint64>(largest, rtf.size());
    }
    // With chapter 169 absent, the book has exactly 168 chapters and not merely at least that
    // many.
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("chapters/169.rtf"))));
    // The sizes are compared to the byte. The mean is about 36481 bytes (6128853 / 168) against a
    // largest chapter of 636591, so the profile is deliberately tested as uneven.
    EXPECT_EQ(smallest, 3810);
    EXPECT_EQ(largest, 636591);
    EXPECT_EQ(total, 6128853);

    QFile contents(dir.filePath(QStringLiteral("contents.txt")));
    ASSERT_TRUE(contents.open(QIODevice::ReadOnly));
    const QByteArray bytes = contents.readAll();
    // 168 lines with a CR LF only between them give 167 pairs.
    EXPECT_EQ(bytes.count("\r\n"), 167);
    EXPECT_FALSE(bytes.endsWith("\r\n"));
    for (int i = 1; i <= 4; ++i)
        EXPECT_TRUE(dir.exists(QStringLiteral("image%1.jpg").arg(i)));
    EXPECT_TRUE(QFileInfo(QStringLiteral(HAFEZ_BINARY_DIR "/largebook.pkg")).size() > 0);
}

} // namespace
