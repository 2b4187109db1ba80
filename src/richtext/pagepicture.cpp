/*
 * Decodes a base64 or percent-encoded data: address into an image, testing address length, then
 * encoding, then the stated picture size, before any pixels are decoded. Calls given the same
 * pixelsLeft variable draw on one budget.
 */
#include "richtext/pagepicture.h"

#include <QBuffer>
#include <QByteArray>
#include <QImageReader>
#include <QUrl>

namespace richtext {

QImage decodePagePicture(const QUrl &address, qint64 &pixelsLeft)
{
    if (address.scheme().compare(u"data", Qt::CaseInsensitive) != 0)
        return {};
    const QByteArray encoded = address.toEncoded();
    if (encoded.size() > kPictureAddressLimit)
        return {};
    const qsizetype comma = encoded.indexOf(',');
    if (comma < 0)
        return {};
    const QByteArray head = encoded.first(comma).toLower();
    QByteArray bytes = QByteArray::fromPercentEncoding(encoded.sliced(comma + 1));
    if (head.endsWith(";base64")) {
        auto decoded = QByteArray::fromBase64Encoding(bytes, QByteArray::AbortOnBase64DecodingErrors);
        if (!decoded)
            return {};
        bytes = std::move(*decoded);
    }
    QBuffer buffer(&bytes);
    QImageReader reader(&buffer);
    // At 4 bytes a pixel, 4096 * 4096 pixels come to 64, in the megabytes this setter takes.
    reader.setAllocationLimit(int(kPagePixelLimit * 4 >> 20));
    const QSize size = reader.size();
    const qint64 pixels = qint64(size.width()) * size.height();
    if (!size.isValid() || size.width() > kPictureSideLimit || size.height() > kPictureSideLimit
        || pixels > pixelsLeft)
        return {};
    // Charged before decoding, so a picture whose read() then fails still uses up its share.
    pixelsLeft -= pixels;
    return reader.read();
}

} // namespace richtext
