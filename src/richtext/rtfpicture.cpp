#include "rtfpicture.h"

#include <QBuffer>
#include <QImageReader>

#include <algorithm>

namespace richtext::rtf {

namespace {

constexpr int32_t MaxTwips = 31680;     // 22 inches: no page is larger
constexpr int32_t TwipsPerPixel = 15;   // a pixel at 96 dpi, for a picture without a goal size
constexpr int32_t MaxScale = 100 * 100; // percent: a hundred times

// The kind of picture the bytes are, from their signature: writers label a
// picture by the blip word, but the decoder is chosen by what the bytes say.
QByteArray formatOf(const QByteArray &data)
{
    if (data.startsWith("\x89PNG\r\n\x1a\n"))
        return QByteArrayLiteral("png");
    if (data.startsWith("\xff\xd8\xff"))
        return QByteArrayLiteral("jpeg");
    return {};
}

// The shown length of one side: the goal size the writer states (else the
// picture's pixels at 96 dpi), scaled.
int32_t shownTwips(int32_t goal, int32_t pixels, int32_t percent)
{
    const int64_t base = goal > 0 ? goal : int64_t(pixels) * TwipsPerPixel;
    const int64_t scaled = base * std::clamp(percent > 0 ? percent : 100, 1, MaxScale) / 100;
    return int32_t(std::clamp<int64_t>(scaled, 1, MaxTwips));
}

} // namespace

void PictureReader::begin()
{
    m_data.clear();
    m_kind = Kind::Unknown;
    m_tooLarge = false;
    m_nibble = -1;
    m_goalWidth = m_goalHeight = 0;
    m_scaleX = m_scaleY = 100;
}

bool PictureReader::keyword(Kw kw, int32_t param)
{
    switch (kw) {
    case Kw::PngBlip:
    case Kw::JpegBlip:
        setKind(Kind::Shown);
        break;
    case Kw::OtherBlip:
        setKind(Kind::Other);
        break;
    case Kw::PicWGoal: // twips
        m_goalWidth = param;
        break;
    case Kw::PicHGoal:
        m_goalHeight = param;
        break;
    case Kw::PicScaleX: // percent
        m_scaleX = param;
        break;
    case Kw::PicScaleY:
        m_scaleY = param;
        break;
    default:
        return false;
    }
    return true;
}

void PictureReader::setKind(Kind kind)
{
    m_kind = kind;
    // The data of a picture that is left out is not kept.
    if (kind != Kind::Shown)
        m_data.clear();
}

void PictureReader::hex(const unsigned char *s, size_t n)
{
    if (m_kind == Kind::Other || m_tooLarge)
        return;
    for (size_t i = 0; i < n; ++i) {
        const int v = HexValues[s[i]];
        if (v < 0)
            continue;
        if (m_nibble < 0) {
            m_nibble = v;
            continue;
        }
        if (m_data.size() >= MaxBytes) {
            m_tooLarge = true;
            m_data.clear();
            return;
        }
        m_data.append(char(m_nibble * 16 + v));
        m_nibble = -1;
    }
}

void PictureReader::binary(const unsigned char *s, size_t n)
{
    if (m_kind == Kind::Other || m_tooLarge)
        return;
    if (n > size_t(MaxBytes - m_data.size())) {
        m_tooLarge = true;
        m_data.clear();
        return;
    }
    m_data.append(reinterpret_cast<const char *>(s), qsizetype(n));
}

int PictureReader::finish(RtfTables &tables, bool keepData)
{
    QByteArray data;
    data.swap(m_data);
    if (m_kind != Kind::Shown || m_tooLarge || tables.pictures.size() >= MaxPictures)
        return -1;
    const QByteArray format = formatOf(data);
    if (format.isEmpty())
        return -1;
    // The header's size, read without decoding the picture.
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, format);
    const QSize size = reader.size();
    if (!size.isValid() || size.isEmpty())
        return -1;
    const int64_t pixels = int64_t(size.width()) * size.height();
    if (pixels > MaxPixels || m_chapterPixels + pixels > MaxChapterPixels)
        return -1;
    m_chapterPixels += pixels;
    Picture p;
    p.format = format;
    p.pixelWidth = size.width();
    p.pixelHeight = size.height();
    p.width = shownTwips(m_goalWidth, size.width(), m_scaleX);
    p.height = shownTwips(m_goalHeight, size.height(), m_scaleY);
    buffer.close();
    if (keepData)
        p.data = std::move(data);
    tables.pictures.push_back(std::move(p));
    return int(tables.pictures.size() - 1);
}

} // namespace richtext::rtf
