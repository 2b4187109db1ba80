// The page viewer's own pictures, decoded from data: addresses within the
// page's limits: what is not one of its own, damaged or too large is refused
// without being decoded and costs the page's budget nothing.

#include "richtext/pagepicture.h"

#include <QBuffer>
#include <QImage>
#include <QRandomGenerator>
#include <QUrl>

#include <gtest/gtest.h>

using namespace richtext;

namespace {

QByteArray png(const QImage &image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

QByteArray png(QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::green);
    return png(image);
}

// Noise, which PNG cannot make smaller: a picture of a modest size whose
// address is past the limit.
QByteArray noisyPng(QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    QRandomGenerator random(7);
    for (int y = 0; y < size.height(); ++y)
        random.fillRange(reinterpret_cast<quint32 *>(image.scanLine(y)), size.width());
    return png(image);
}

QByteArray base64(const QByteArray &bytes)
{
    return "data:image/png;base64," + bytes.toBase64();
}

TEST(PagePicture, OnlyItsOwnPicturesWithinTheLimits)
{
    const QByteArray large = noisyPng({2000, 1500});
    ASSERT_GT(large.toBase64().size(), kPictureAddressLimit);
    struct Case {
        const char *what;
        QByteArray address;
        qint64 budget;
        QSize shown; // invalid: refused
    } const cases[] = {
        {"base64", base64(png({10, 20})), kPagePixelLimit, {10, 20}},
        {"percent-encoded", "data:image/png," + png({3, 4}).toPercentEncoding(), kPagePixelLimit, {3, 4}},
        {"upper-case scheme and type",
         "DATA:image/png;BASE64," + png({5, 5}).toBase64(),
         kPagePixelLimit,
         {5, 5}},
        {"a side at the limit", base64(png({kPictureSideLimit, 2})), kPagePixelLimit, {kPictureSideLimit, 2}},
        {"a side past it", base64(png({kPictureSideLimit + 1, 2})), kPagePixelLimit, {}},
        {"past what the page has left", base64(png({10, 20})), 199, {}},
        {"exactly what it has left", base64(png({10, 20})), 200, {10, 20}},
        {"an address past the limit", base64(large), kPagePixelLimit, {}},
        {"damaged base64", "data:image/png;base64,iVBORw0K*GgoAAAA", kPagePixelLimit, {}},
        {"not a picture", "data:text/plain,hello", kPagePixelLimit, {}},
        {"no comma", "data:image/png;base64", kPagePixelLimit, {}},
        {"a file", "file:///tmp/picture.png", kPagePixelLimit, {}},
    };
    for (const Case &c : cases) {
        qint64 left = c.budget;
        const QImage image = decodePagePicture(QUrl::fromEncoded(c.address), left);
        EXPECT_EQ(image.size(), c.shown.isValid() ? c.shown : QSize(0, 0)) << c.what;
        EXPECT_EQ(left, c.budget - (c.shown.isValid() ? qint64(c.shown.width()) * c.shown.height() : 0))
            << c.what;
    }
}

} // namespace
