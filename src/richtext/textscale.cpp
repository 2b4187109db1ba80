/*
 * Scales text, absolute line heights and pictures by a factor that applies to their unscaled
 * sizes, not to the result of the last call. A first pass over the blocks lists what to scale, and
 * a second writes the new sizes through a cursor, storing each unscaled size as a property beside
 * the scaled one. A later call starts from those properties, so a factor of 1 brings the first
 * sizes back. The default font, which serves text without a size of its own, is handled last.
 */
#include "textscale.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFormat>
#include <QTextFrame>

#include <vector>

namespace richtext {

namespace {

// The unscaled sizes, kept beside the scaled ones. The default font's is
// kept in the root frame's format, which travels with a copy of the document.
constexpr int BaseFontSize = QTextFormat::UserProperty + 0x4801;
constexpr int BaseLineHeight = QTextFormat::UserProperty + 0x4802;
constexpr int BaseDefaultFontSize = QTextFormat::UserProperty + 0x4803;
constexpr int BaseImageWidth = QTextFormat::UserProperty + 0x4804;
constexpr int BaseImageHeight = QTextFormat::UserProperty + 0x4805;

// Before the first scaling the property is missing and `current` is the unscaled size; afterwards
// `current` is already scaled and the stored value counts. So 12 pt scaled by 1.5 and then by 2
// ends at 24, not 36.
double baseOf(const QTextFormat &format, int property, double current)
{
    return format.hasProperty(property) ? format.doubleProperty(property) : current;
}

void scaleDefaultFont(QTextDocument &document, double factor)
{
    QTextFrameFormat root = document.rootFrame()->frameFormat();
    QFont font = document.defaultFont();
    const bool pixels = font.pixelSize() > 0;
    const double base = baseOf(root, BaseDefaultFontSize, pixels ? font.pixelSize() : font.pointSizeF());
    // Stored once and never overwritten. Its presence also tells scaleText() that the document has
    // been scaled, so that a factor of 1 then has work to do.
    if (!root.hasProperty(BaseDefaultFontSize)) {
        root.setProperty(BaseDefaultFontSize, base);
        document.rootFrame()->setFrameFormat(root);
    }
    // A font sized in pixels reports no point size, so it is scaled in its own unit, and kept at 1
    // or more because Qt rejects a pixel size of 0.
    if (pixels)
        font.setPixelSize(std::max(1, qRound(base * factor)));
    else
        font.setPointSizeF(base * factor);
    document.setDefaultFont(font);
}

} // namespace

void scaleText(QTextDocument &document, double factor)
{
    // A document never scaled has its own sizes already.
    if (factor == 1 && !document.rootFrame()->frameFormat().hasProperty(BaseDefaultFontSize))
        return;
    // The runs are gathered first: changing a format while walking the
    // fragments can merge the fragment being walked with its neighbour.
    struct Run {
        int start, end;
        double base;
    };
    std::vector<Run> runs;
    struct Line {
        int position;
        double base;
    };
    std::vector<Line> lines;
    // Pictures are sized with the text they stand in, so a picture beside
    // its caption keeps its proportion to it.
    struct Picture {
        int start, end;
        double width, height;
    };
    std::vector<Picture> pictures;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        const QTextBlockFormat bf = block.blockFormat();
        const int type = bf.lineHeightType();
        // These two types hold absolute lengths, which would not follow the text; a proportional
        // height does so by itself.
        if (type == QTextBlockFormat::FixedHeight || type == QTextBlockFormat::MinimumHeight)
            lines.push_back({block.position(), baseOf(bf, BaseLineHeight, bf.lineHeight())});
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            const QTextCharFormat cf = fragment.charFormat();
            if (cf.isImageFormat()) {
                const QTextImageFormat image = cf.toImageFormat();
                // A picture without both sizes in its format has nothing to scale here and is left
                // as it is.
                if (image.width() > 0 && image.height() > 0)
                    pictures.push_back({fragment.position(), fragment.position() + fragment.length(),
                                        baseOf(cf, BaseImageWidth, image.width()),
                                        baseOf(cf, BaseImageHeight, image.height())});
            }
            const double base = baseOf(cf, BaseFontSize, cf.fontPointSize());
            // fontPointSize() is 0 where the format sets no size.
            if (base <= 0)
                continue; // the default font's size
            const int start = fragment.position(), end = start + fragment.length();
            // Touching fragments of one base size, say plain and bold at 12 pt, become a single
            // run. The separator between blocks takes a position of its own, so a run stays within
            // its block.
            if (!runs.empty() && runs.back().end == start && runs.back().base == base)
                runs.back().end = end;
            else
                runs.push_back({start, end, base});
        }
    }

    QTextCursor cursor(&document);
    // One edit block makes the changes a single undo step. They alter formats only, so the
    // positions gathered above stay valid.
    cursor.beginEditBlock();
    for (const Run &run : runs) {
        cursor.setPosition(run.start);
        cursor.setPosition(run.end, QTextCursor::KeepAnchor);
        QTextCharFormat size;
        size.setFontPointSize(run.base * factor);
        size.setProperty(BaseFontSize, run.base);
        // Merging sets just these two properties and keeps the run's bold, colour and the rest.
        cursor.mergeCharFormat(size);
    }
    for (const Line &line : lines) {
        cursor.setPosition(line.position);
        // setBlockFormat() replaces the whole format, so the change is made on a copy of the
        // block's current one.
        QTextBlockFormat bf = cursor.blockFormat();
        bf.setLineHeight(line.base * factor, bf.lineHeightType());
        bf.setProperty(BaseLineHeight, line.base);
        cursor.setBlockFormat(bf);
    }
    for (const Picture &picture : pictures) {
        cursor.setPosition(picture.start);
        cursor.setPosition(picture.end, QTextCursor::KeepAnchor);
        // Only the sizes are set, so the merge keeps the picture's name.
        QTextImageFormat size;
        size.setWidth(picture.width * factor);
        size.setHeight(picture.height * factor);
        size.setProperty(BaseImageWidth, picture.width);
        size.setProperty(BaseImageHeight, picture.height);
        cursor.mergeCharFormat(size);
    }
    cursor.endEditBlock();
    scaleDefaultFont(document, factor);
}

} // namespace richtext
