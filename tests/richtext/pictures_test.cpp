// Pictures (\pict) as word processors embed them: shown in the document at
// the size the file gives, one object character in the character sequence
// both consumers count, and left out past the reader's limits with the rest
// of the chapter read on.
#include "picturertf.h"

#include "richtext/rtfdocument.h"
#include "richtext/rtfload.h"
#include "richtext/rtfpicture.h"

#include <QBuffer>
#include <QImageReader>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFragment>
#include <QTextImageFormat>
#include <QUrl>

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <zlib.h>

namespace {

using namespace richtext;
using namespace richtext::test;
using rtf::PictureReader;

const QByteArray Header =
    "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\froman\\fcharset0 Times New Roman;}}\n";

// A metafile's first bytes, for the alternatives writers put beside a picture.
const QByteArray Metafile = QByteArray::fromHex("010009000003cecb01001000a6e4000000001610000026060f00");

// LibreOffice 7.4 (from ODT): the picture in \shppict, a metafile of it in
// \nonshppict; its goal size is scaled to the size it is shown at.
QByteArray libreOfficePicture(const QByteArray &jpeg)
{
    const QByteArray props = "{\\*\\picprop{\\sp{\\sn wzDescription}{\\sv }}{\\sp{\\sn wzName}{\\sv }}}"
                             "\\picscalex15\\picscaley15\\piccropl0\\piccropr0\\piccropt0\\piccropb0"
                             "\\picw166\\pich234\\picwgoal11952\\pichgoal16848";
    return "{\\*\\shppict{\\pict" + props + "\\jpegblip\n" + rtfHex(jpeg) + "}}{\\nonshppict{\\pict" + props
        + "\\wmetafile8\n" + rtfHex(Metafile) + "}}";
}

// Word 2007 and later: shape properties, a tag and a unique id beside the
// data; \picw and \pich in hundredths of a millimetre.
QByteArray wordPicture(const QByteArray &png)
{
    const QByteArray size = "\\picscalex100\\picscaley99\\piccropl0\\piccropr0\\piccropt0\\piccropb0"
                            "\\picw1058\\pich720\\picwgoal600\\pichgoal408";
    return "{\\*\\shppict{\\pict{\\*\\picprop\\shplid1026{\\sp{\\sn shapeType}{\\sv 75}}{\\sp{\\sn fFlipH}{\\sv "
           "0}}{\\sp{\\sn wzName}{\\sv Picture 2}}}"
        + size + "\\pngblip\\bliptag1391972535{\\*\\blipuid 52f7d0b762b12dceca43838908fa1412}\n" + rtfHex(png)
        + "}}{\\nonshppict\n{\\pict" + size
        + "\\wmetafile8\\bliptag1391972535\\blipupi240{\\*\\blipuid 52f7d0b762b12dceca43838908fa1412}\n"
        + rtfHex(Metafile) + "}}";
}

// pandoc: a bare \pict with its goal size.
QByteArray pandocPicture(const QByteArray &jpeg)
{
    return "{\\pict\\jpegblip\\picw166\\pich234\\picwgoal1800\\pichgoal2550 " + rtfHex(jpeg) + "}";
}

// Raw bytes after \bin, in a group of their own, as one RTF library writes
// them; no goal size, so the picture's pixels at 96 dpi.
QByteArray binaryPicture(const QByteArray &png)
{
    return "{\\pict\n\\pngblip {\\bin" + QByteArray::number(png.size()) + png + "}}";
}

// A PNG chunk with its length and check value.
QByteArray pngChunk(const QByteArray &type, const QByteArray &data)
{
    QByteArray out;
    for (quint32 v : {quint32(data.size())})
        for (int shift = 24; shift >= 0; shift -= 8)
            out += char((v >> shift) & 0xFF);
    const QByteArray body = type + data;
    out += body;
    const uLong crc = crc32(0, reinterpret_cast<const Bytef *>(body.constData()), uInt(body.size()));
    for (int shift = 24; shift >= 0; shift -= 8)
        out += char((crc >> shift) & 0xFF);
    return out;
}

// A PNG file declaring `width` x `height` pixels whose image data is empty:
// its header reads, it does not decode.
QByteArray pngHeader(quint32 width, quint32 height)
{
    QByteArray header;
    for (quint32 v : {width, height})
        for (int shift = 24; shift >= 0; shift -= 8)
            header += char((v >> shift) & 0xFF);
    header += QByteArray("\x08\x02\x00\x00\x00", 5); // 8-bit RGB
    return QByteArray("\x89PNG\r\n\x1a\n", 8) + pngChunk("IHDR", header) + pngChunk("IDAT", {})
        + pngChunk("IEND", {});
}

// A baseline JPEG's markers up to its first scan, declaring the size.
QByteArray jpegHeader(quint16 width, quint16 height)
{
    QByteArray out = QByteArray::fromHex("ffd8ffe000104a46494600010100000100010000");
    out += QByteArray::fromHex("ffc0000b08");
    out += char(height >> 8);
    out += char(height & 0xFF);
    out += char(width >> 8);
    out += char(width & 0xFF);
    out += QByteArray::fromHex("01011100ffda000801010000003f00ffd9");
    return out;
}

QString readable(QString s)
{
    s.replace(QChar::ParagraphSeparator, u'|');
    s.replace(QChar(0xFDD0), u'<');
    s.replace(QChar(0xFDD1), u'>');
    s.replace(QChar(0xFFFC), u'@');
    return s;
}

struct Shown {
    QSizeF size;  // pixels at 96 dpi, as the document lays it out
    QSize pixels; // of the decoded picture
};

std::vector<Shown> picturesOf(const QTextDocument &doc)
{
    std::vector<Shown> out;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat f = it.fragment().charFormat();
            if (!f.isImageFormat())
                continue;
            const QTextImageFormat image = f.toImageFormat();
            const QImage decoded =
                doc.resource(QTextDocument::ImageResource, QUrl(image.name())).value<QImage>();
            for (int i = 0; i < it.fragment().length(); ++i)
                out.push_back({QSizeF(image.width(), image.height()), decoded.size()});
        }
    }
    return out;
}

struct Case {
    const char *name;
    QByteArray body;
    const char16_t *text; // readable: | block separator, @ a picture, < cell, > table end
    std::vector<Shown> shown;
};

TEST(Pictures, ShownAtTheirSizeAsOneCharacter)
{
    const QByteArray jpeg = encodedPicture("JPEG", {166, 234}, Qt::darkGreen);
    const QByteArray png = encodedPicture("PNG", {40, 27}, Qt::red);
    const QByteArray damaged = pngHeader(10, 10);
    const Case cases[] = {
        {"LibreOffice",
         "before " + libreOfficePicture(jpeg) + " after\\par}",
         u"before @ after",
         {{{1792 / 15.0, 2527 / 15.0}, {166, 234}}}},
        {"Word",
         "\\pard " + wordPicture(png) + "\\par next\\par}",
         u"@|next",
         {{{600 / 15.0, 403 / 15.0}, {40, 27}}}},
        {"Pandoc",
         "{\\pard\\ql " + pandocPicture(jpeg) + " and " + pandocPicture(jpeg) + "\\par}}",
         u"@ and @",
         {{{120, 170}, {166, 234}}, {{120, 170}, {166, 234}}}},
        {"BinaryData", binaryPicture(png) + "x}", u"@x", {{{40, 27}, {40, 27}}}},
        // Word's choice of the two: \shppict's picture where it shows one,
        // else what \nonshppict holds.
        {"AlternativeTakenForAMetafile",
         "{\\*\\shppict{\\pict\\emfblip\\picwgoal600\\pichgoal600 " + rtfHex(Metafile)
             + "}}{\\nonshppict{\\pict\\pngblip\\picwgoal300\\pichgoal150 " + rtfHex(png) + "}}.}",
         u"@.",
         {{{20, 10}, {40, 27}}}},
        {"MetafileLeftOut", "a{\\pict\\wmetafile8\\picw100\\pich100 " + rtfHex(Metafile) + "}b}", u"ab", {}},
        // The bytes the blip word names are not what the decoder goes by.
        {"KindFromTheBytes",
         "{\\pict\\jpegblip\\picwgoal150\\pichgoal150 " + rtfHex(png) + "}}",
         u"@",
         {{{10, 10}, {40, 27}}}},
        {"InTableCell",
         "\\trowd\\cellx2000\\cellx4000\\pard\\intbl " + pandocPicture(jpeg) + "\\cell b\\cell\\row\\pard z}",
         u"<@<b>z",
         {{{120, 170}, {166, 234}}}},
        // A picture whose header reads but whose data does not decode keeps
        // its place and size.
        {"DamagedPastItsHeader",
         "x{\\pict\\pngblip\\picwgoal300\\pichgoal300 " + rtfHex(damaged) + "}y}",
         u"x@y",
         {{{20, 20}, {1, 1}}}},
        {"FirstContentOfAListItem",
         "{\\listtext 1.\\tab}" + pandocPicture(jpeg) + "}",
         u"1.\t@",
         {{{120, 170}, {166, 234}}}},
        {"HiddenPictureLeftOut", "a{\\v " + pandocPicture(jpeg) + "}b}", u"ab", {}},
        // Word's crop of a quarter off the left and the top, before the scale.
        {"Cropped",
         "{\\pict\\pngblip\\picscalex200\\picscaley200\\piccropl150\\piccropr0\\piccropt75\\piccropb0"
         "\\picwgoal600\\pichgoal300 "
             + rtfHex(png) + "}}",
         u"@",
         {{{60, 30}, {30, 20}}}},
        // A margin on a goal size past 32 bits is still past any page.
        {"MarginOnTheLargestGoal",
         "{\\pict\\pngblip\\piccropl-300\\picwgoal2147483647\\pichgoal300 " + rtfHex(png) + "}}",
         u"@",
         {{{31680 / 15.0, 20}, {40, 27}}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray rtf = Header + c.body;
        const QString text = loadText(rtf);
        EXPECT_EQ(readable(text).toStdU16String(), std::u16string(c.text));
        const auto doc = loadDocument(rtf);
        EXPECT_EQ(doc->toRawText(), text);
        const std::vector<Shown> shown = picturesOf(*doc);
        ASSERT_EQ(shown.size(), c.shown.size());
        for (size_t i = 0; i < shown.size(); ++i) {
            EXPECT_NEAR(shown[i].size.width(), c.shown[i].size.width(), 0.01) << i;
            EXPECT_NEAR(shown[i].size.height(), c.shown[i].size.height(), 0.01) << i;
            EXPECT_EQ(shown[i].pixels, c.shown[i].pixels) << i;
        }
    }
}

// A picture of four colours, red, blue / green, yellow, 60 x 40 pixels shown
// at 1800 x 1200 twips (120 x 80 pixels), with its edges cropped: taken off
// at the unscaled size, before \picscalex; negative adds an empty margin; a
// crop that leaves nothing or is past any page leaves the picture whole.
TEST(Pictures, CropTakesEdgesOffBeforeScaling)
{
    QImage quadrants(60, 40, QImage::Format_RGB32);
    quadrants.fill(Qt::red);
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 60; ++x)
            if (x >= 30 || y >= 20)
                quadrants.setPixelColor(x, y,
                                        x >= 30 && y >= 20 ? Qt::yellow
                                            : x >= 30      ? Qt::blue
                                                           : Qt::green);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    quadrants.save(&buffer, "PNG");
    const QByteArray hex = png.toHex();

    using Kw = rtf::Kw;
    const QColor none(0, 0, 0, 0);
    const struct {
        const char *name;
        std::vector<std::pair<Kw, int32_t>> crop;
        int scale;
        QSizeF shown;
        QSize pixels;
        QColor topLeft, bottomRight;
    } cases[] = {
        {"uncropped", {}, 100, {120, 80}, {60, 40}, Qt::red, Qt::yellow},
        {"a quarter off the left and the top",
         {{Kw::PicCropL, 450}, {Kw::PicCropT, 300}},
         100,
         {90, 60},
         {45, 30},
         Qt::red,
         Qt::yellow},
        {"the right half off, then doubled",
         {{Kw::PicCropR, 900}},
         200,
         {120, 160},
         {30, 40},
         Qt::red,
         Qt::green},
        {"the bottom half off", {{Kw::PicCropB, 600}}, 100, {120, 40}, {60, 20}, Qt::red, Qt::blue},
        {"a margin of 300 twips all round",
         {{Kw::PicCropL, -300}, {Kw::PicCropR, -300}, {Kw::PicCropT, -300}, {Kw::PicCropB, -300}},
         100,
         {160, 120},
         {80, 60},
         none,
         none},
        {"nothing left",
         {{Kw::PicCropL, 900}, {Kw::PicCropR, 900}},
         100,
         {120, 80},
         {60, 40},
         Qt::red,
         Qt::yellow},
        {"past any page", {{Kw::PicCropL, 40000}}, 100, {120, 80}, {60, 40}, Qt::red, Qt::yellow},
        {"a margin past any page", {{Kw::PicCropT, -40000}}, 100, {120, 80}, {60, 40}, Qt::red, Qt::yellow},
    };
    struct Built {
        std::vector<Shown> shown;
        QImage image;
    };
    const auto build = [](const QByteArray &hex, const std::vector<std::pair<Kw, int32_t>> &crop, int scale,
                          int32_t goal) {
        RtfTables tables;
        PictureReader reader;
        reader.begin();
        reader.keyword(Kw::PngBlip, 0);
        reader.keyword(Kw::PicWGoal, goal);
        reader.keyword(Kw::PicHGoal, goal * 2 / 3);
        reader.keyword(Kw::PicScaleX, scale);
        reader.keyword(Kw::PicScaleY, scale);
        for (const auto &[word, twips] : crop)
            reader.keyword(word, twips);
        reader.hex(reinterpret_cast<const unsigned char *>(hex.constData()), size_t(hex.size()));
        CharFormat format;
        format.picture = reader.finish(tables, true);
        QTextDocument doc;
        if (format.picture >= 0) {
            DocumentBuilder builder(doc);
            builder.begin(tables);
            builder.text(QStringView(&ObjectCharacter, 1), format);
        }
        return Built{picturesOf(doc),
                     doc.resource(QTextDocument::ImageResource, QUrl(QStringLiteral("rtf-picture:0")))
                         .value<QImage>()};
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const Built built = build(hex, c.crop, c.scale, 1800);
        const std::vector<Shown> &shown = built.shown;
        const QImage &image = built.image;
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_NEAR(shown[0].size.width(), c.shown.width(), 0.01);
        EXPECT_NEAR(shown[0].size.height(), c.shown.height(), 0.01);
        EXPECT_EQ(shown[0].pixels, c.pixels);
        EXPECT_EQ(image.pixelColor(0, 0), c.topLeft);
        EXPECT_EQ(image.pixelColor(image.width() - 1, image.height() - 1), c.bottomRight);
        if (c.topLeft == none) // the margin is empty, the picture within it whole
            EXPECT_EQ(image.pixelColor(10, 10), QColor(Qt::red));
    }
    // Shown 1 x 0.67 pixels, a margin of a page all round would be 127,000
    // pixels a side: past what a picture may hold, so it is shown uncropped.
    const Built tiny =
        build(hex, {{Kw::PicCropL, -31680}, {Kw::PicCropR, -31680}, {Kw::PicCropT, -31680}}, 100, 15);
    ASSERT_EQ(tiny.shown.size(), 1u);
    EXPECT_EQ(tiny.shown[0].pixels, QSize(60, 40));
    // 70,000 pixels in a twip's width: a page's crop is billions of pixels,
    // past what any count here holds, and the picture is shown whole.
    const Built wide = build(encodedPicture("PNG", {70000, 1}, Qt::red).toHex(),
                             {{Kw::PicCropL, -31680}, {Kw::PicCropR, 31679}}, 100, 1);
    ASSERT_EQ(wide.shown.size(), 1u);
    EXPECT_EQ(wide.shown[0].pixels, QSize(70000, 1));
}

long peakKilobytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// A header declaring 60000 x 60000 pixels (14 GB decoded) is read for its
// size and never decoded: the picture is left out, the chapter reads on,
// and the process grows by no more than the file it reads.
TEST(Pictures, OversizedDeclarationLeftOut)
{
    for (QByteArray picture : {pngHeader(60000, 60000), jpegHeader(60000, 60000)}) {
        QBuffer header(&picture);
        EXPECT_EQ(QImageReader(&header).size(), QSize(60000, 60000)); // the header is sound
        const QByteArray rtf = Header + "before{\\pict\\pngblip\\picwgoal1440\\pichgoal1440 "
            + rtfHex(picture) + "}after\\par end}";
        const long before = peakKilobytes();
        EXPECT_EQ(readable(loadText(rtf)).toStdU16String(), u"beforeafter|end");
        const auto doc = loadDocument(rtf);
        EXPECT_EQ(readable(doc->toRawText()).toStdU16String(), u"beforeafter|end");
        EXPECT_TRUE(picturesOf(*doc).empty());
        EXPECT_LT(peakKilobytes() - before, 64 * 1024);
    }
}

TEST(Pictures, LimitsLeaveOutWhatIsPastThem)
{
    const auto count = [](const QByteArray &rtf) { return loadText(rtf).count(QChar(0xFFFC)); };
    // Pictures per chapter.
    const QByteArray dot = "{\\pict\\pngblip " + rtfHex(encodedPicture("PNG", {1, 1}, Qt::black)) + "}";
    QByteArray many = Header;
    for (size_t i = 0; i < PictureReader::MaxPictures + 10; ++i)
        many += dot;
    EXPECT_EQ(count(many + "}"), qsizetype(PictureReader::MaxPictures));
    // Pixels of one picture, and of all of a chapter's together: 25 million
    // pixels each, so the third is past the chapter's share.
    const QByteArray large = "{\\pict\\pngblip " + rtfHex(pngHeader(5000, 5000)) + "}";
    EXPECT_EQ(count(Header + large + large + large + "}"), 2);
    EXPECT_EQ(count(Header + "{\\pict\\pngblip " + rtfHex(pngHeader(6000, 5001)) + "}}"), 0);
    // Bytes of one picture: past the limit it is left out, and the text
    // after it reads on.
    QByteArray huge = Header + "{\\pict\\pngblip " + rtfHex(pngHeader(1, 1));
    huge += QByteArray(2 * PictureReader::MaxBytes, '0');
    huge += "}after}";
    EXPECT_EQ(readable(loadText(huge)).toStdU16String(), u"after");
}

} // namespace
