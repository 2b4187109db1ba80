// The contents text: one line per chapter in code page 1256, "k.", TAB, the
// title and a trailing space; CR LF between lines and none after the last.

#include "booktext.h"
#include "divan.h"
#include "richtext/codepage.h"

#include <QFile>
#include <QStringDecoder>
#include <gtest/gtest.h>

namespace {

constexpr int poemCount = 495;
constexpr int chapterCount = poemCount + 1; // the credits chapter closes the book

QByteArray contentsBytes()
{
    QFile f(QStringLiteral(HAFEZ_SOURCE_DIR "/resources/contents.txt"));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

TEST(BookContents, OneNumberedLinePerChapterWithCrLfBetween)
{
    const QByteArray bytes = contentsBytes();
    ASSERT_FALSE(bytes.isEmpty());
    EXPECT_FALSE(bytes.endsWith("\r\n"));
    EXPECT_EQ(bytes.count('\n'), bytes.count("\r\n")) << "bare LF";
    EXPECT_EQ(bytes.count('\r'), bytes.count("\r\n")) << "bare CR";
    const QList<QByteArray> lines = bytes.split('\n');
    ASSERT_EQ(lines.size(), chapterCount);
    for (int k = 1; k <= chapterCount; ++k) {
        QByteArray line = lines[k - 1];
        if (k < chapterCount) {
            ASSERT_TRUE(line.endsWith('\r')) << "line " << k;
            line.chop(1);
        }
        const QByteArray prefix = QByteArray::number(k) + ".\t";
        EXPECT_TRUE(line.startsWith(prefix)) << "line " << k;
        EXPECT_TRUE(line.endsWith(' ') && !line.endsWith("  ")) << "line " << k;
        EXPECT_GT(line.size(), prefix.size() + 2) << "line " << k;
        // Persian in code page 1256 is no valid UTF-8; the title written as UTF-8 would be.
        QStringDecoder utf8(QStringDecoder::Utf8);
        const QString asUtf8 = utf8(line.mid(prefix.size()));
        EXPECT_TRUE(utf8.hasError()) << "line " << k << " reads as UTF-8: " << asUtf8.toStdString();
    }
}

TEST(BookContents, TitlesAreTheFirstHemistichs)
{
    const QString tsv = booktest::divanPath();
    if (tsv.isEmpty())
        GTEST_SKIP() << "no shared book material";
    const QList<book::Poem> poems = book::readDivan(tsv);
    ASSERT_EQ(poems.size(), poemCount);
    const QList<QByteArray> lines = contentsBytes().split('\n');
    ASSERT_EQ(lines.size(), chapterCount);
    for (int k = 1; k <= poemCount; ++k) {
        const QString line = richtext::decodeCodePage(lines[k - 1], 1256);
        const QString title = line.mid(line.indexOf(QLatin1Char('\t')) + 1);
        EXPECT_EQ(booktest::normalised(title), booktest::normalised(poems[k - 1].couplets.first().fa1))
            << "line " << k;
    }
}

} // namespace
