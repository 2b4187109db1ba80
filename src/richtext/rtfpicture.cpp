#include "rtfpicture.h"

#include <QBuffer>
#include <QImageReader>

#include <algorithm>
#include <iterator>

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
int32_t shownTwips(int64_t goal, int32_t pixels, int32_t percent)
{
    const int64_t base = goal > 0 ? goal : int64_t(pixels) * TwipsPerPixel;
    const int64_t scaled = base * std::clamp(percent > 0 ? percent : 100, 1, MaxScale) / 100;
    return int32_t(std::clamp<int64_t>(scaled, 1, MaxTwips));
}

// The part of a picture of `pixels` shown when `cut` twips (left, right, top, bottom) are
// taken off the edges of its `natural` size in twips; null when the crop is
// not sound (nothing left, an edge past any page, or a margin so wide that the
// shown part would hold more pixels than a picture may).
QRect shownPart(QSize pixels, int64_t naturalWidth, int64_t naturalHeight, const int32_t (&cut)[4])
{
    for (int32_t c : cut)
        if (c < -MaxTwips || c > MaxTwips)
            return {};
    const auto toPixels = [](int64_t twips, int64_t natural, int side) {
        return (twips * side + (twips < 0 ? -natural : natural) / 2) / natural;
    };
    const int64_t left = toPixels(cut[0], naturalWidth, pixels.width());
    const int64_t right = toPixels(cut[1], naturalWidth, pixels.width());
    const int64_t top = toPixels(cut[2], naturalHeight, pixels.height());
    const int64_t bottom = toPixels(cut[3], naturalHeight, pixels.height());
    for (int64_t edge : {left, right, top, bottom})
        if (edge < -PictureReader::MaxPixels || edge > PictureReader::MaxPixels)
            return {};
    const int64_t width = pixels.width() - left - right;
    const int64_t height = pixels.height() - top - bottom;
    if (width <= 0 || height <= 0 || naturalWidth - cut[0] - cut[1] <= 0
        || naturalHeight - cut[2] - cut[3] <= 0 || width * height > PictureReader::MaxPixels)
        return {};
    return QRect(int(left), int(top), int(width), int(height));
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
    std::fill(std::begin(m_crop), std::end(m_crop), 0);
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
    case Kw::PicCropL: // twips
        m_crop[0] = param;
        break;
    case Kw::PicCropR:
        m_crop[1] = param;
        break;
    case Kw::PicCropT:
        m_crop[2] = param;
        break;
    case Kw::PicCropB:
        m_crop[3] = param;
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
    if (pixels > MaxPixels)
        return -1;
    // The crop applies to the picture at its unscaled size: the goal size,
    // else its pixels at 96 dpi.
    const int64_t naturalWidth = m_goalWidth > 0 ? m_goalWidth : int64_t(size.width()) * TwipsPerPixel;
    const int64_t naturalHeight = m_goalHeight > 0 ? m_goalHeight : int64_t(size.height()) * TwipsPerPixel;
    QRect part;
    if (std::any_of(std::begin(m_crop), std::end(m_crop), [](int32_t c) { return c != 0; }))
        part = shownPart(size, naturalWidth, naturalHeight, m_crop);
    // A margin takes memory of its own once the picture is shown.
    const int64_t held = std::max(pixels, int64_t(part.width()) * part.height());
    if (m_chapterPixels + held > MaxChapterPixels)
        return -1;
    m_chapterPixels += held;
    Picture p;
    p.format = format;
    p.pixelWidth = size.width();
    p.pixelHeight = size.height();
    if (part.isNull()) {
        p.width = shownTwips(m_goalWidth, size.width(), m_scaleX);
        p.height = shownTwips(m_goalHeight, size.height(), m_scaleY);
    } else {
        p.shownPart = part;
        p.width = shownTwips(naturalWidth - m_crop[0] - m_crop[1], 0, m_scaleX);
        p.height = shownTwips(naturalHeight - m_crop[2] - m_crop[3], 0, m_scaleY);
    }
    buffer.close();
    if (keepData)
        p.data = std::move(data);
    tables.pictures.push_back(std::move(p));
    return int(tables.pictures.size() - 1);
}

} // namespace richtext::rtf
