#pragma once
// Pictures for RTF fixtures, as word processors embed them: real PNG and
// JPEG files (Qt's encoders over libpng and libjpeg) of one colour, written
// as \pict hex data.

#include <QBuffer>
#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QSize>

namespace richtext::test {

inline QByteArray encodedPicture(const char *format, QSize size, QColor colour)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format, 100);
    return bytes;
}

// The bytes as hex digits in lines of 64, the way writers break them.
inline QByteArray rtfHex(const QByteArray &bytes)
{
    const QByteArray hex = bytes.toHex();
    QByteArray out;
    for (qsizetype i = 0; i < hex.size(); i += 64)
        out += hex.mid(i, 64) + "\r\n";
    return out;
}

} // namespace richtext::test
