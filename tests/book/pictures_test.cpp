// The window pictures: each a baseline JPEG of its window's size, and its
// "@2x" twin exactly twice as large each way, so that the painted buttons of
// both fall under the same hot-spot rectangles.

#include <QFile>
#include <QSize>
#include <QString>
#include <gtest/gtest.h>

namespace {

struct Frame {
    int marker = 0; // the start-of-frame marker: 0xC0 baseline, 0xC2 progressive, ...
    QSize size;
};

// Walks the JPEG's segments up to its start of frame.
Frame frameOf(const QByteArray &jpeg)
{
    const auto byte = [&](qsizetype i) { return i < jpeg.size() ? int(quint8(jpeg[i])) : -1; };
    if (byte(0) != 0xFF || byte(1) != 0xD8)
        return {};
    for (qsizetype at = 2; byte(at) == 0xFF;) {
        const int marker = byte(at + 1);
        const qsizetype length = byte(at + 2) * 256 + byte(at + 3);
        if (marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC)
            return {marker, QSize(byte(at + 7) * 256 + byte(at + 8), byte(at + 5) * 256 + byte(at + 6))};
        if (length < 2)
            return {};
        at += 2 + length;
    }
    return {};
}

Frame pictureFrame(const QString &name)
{
    QFile f(QStringLiteral(HAFEZ_SOURCE_DIR "/resources/") + name);
    return f.open(QIODevice::ReadOnly) ? frameOf(f.readAll()) : Frame{};
}

TEST(BookPictures, BaselineAtTheWindowSizeAndTwiceThatForDenseScreens)
{
    const struct {
        int k;
        QSize size;
    } pictures[] = {{1, {550, 315}}, {2, {640, 480}}, {3, {640, 250}}, {4, {800, 600}}};
    for (const auto &picture : pictures) {
        SCOPED_TRACE(picture.k);
        const Frame plain = pictureFrame(QStringLiteral("image%1.jpg").arg(picture.k));
        const Frame dense = pictureFrame(QStringLiteral("image%1@2x.jpg").arg(picture.k));
        EXPECT_EQ(plain.marker, 0xC0);
        EXPECT_EQ(dense.marker, 0xC0);
        EXPECT_EQ(plain.size, picture.size);
        EXPECT_EQ(dense.size, picture.size * 2);
    }
}

} // namespace
