#pragma once
// Pictures (\pict): one picture group's properties and data as the reader
// meets them, and the checks that decide whether the document shows it.
//
// The document shows PNG and JPEG pictures (\pngblip, \jpegblip), which is
// what word processors write for photographs and for any picture they keep
// beside a metafile. Metafiles and device-dependent bitmaps (\wmetafile,
// \emfblip, \macpict, \dibitmap, ...) are left out; Word writes each of them
// with a PNG alternative in \shppict, which the reader takes instead.
//
// The data is untrusted: the decision is made from the picture's own header
// (its kind from its first bytes, its pixel size as the decoder reads it
// without decoding), and is the same for every sink, so the plain-text path
// and the document count the same object characters.

#include "rtfformat.h"
#include "rtfkeywords.h"

#include <QByteArray>

#include <cstdint>

namespace richtext::rtf {

class PictureReader {
public:
    // Limits with reasons. Past any of them the picture is left out and the
    // chapter reads on.
    // The encoded bytes are held while the group is read (the file holds
    // them twice over, as hex): a photograph a word processor embeds is a
    // few megabytes.
    static constexpr qsizetype MaxBytes = 16 * 1024 * 1024;
    // A decoded picture takes four bytes a pixel for as long as the chapter
    // is shown: 30 million pixels (a camera's photograph) is 120 MB. A
    // header declaring more (60000 x 60000) is never decoded.
    static constexpr int64_t MaxPixels = 30'000'000;
    // All of a chapter's decoded pictures stay in memory together.
    static constexpr int64_t MaxChapterPixels = 60'000'000;
    // Each picture is an object of its own in the document and in every
    // layout of it; a book's chapter holds a few.
    static constexpr size_t MaxPictures = 256;

    // A \pict group begins.
    void begin();
    // A control word of the picture group (its kind, its shown size, its
    // crop); false for the others. \piccropl, \piccropr, \piccropt,
    // \piccropb: twips taken off an edge of the picture at its unscaled size,
    // before \picscalex and \picscaley; negative adds an empty margin. A crop
    // that leaves nothing, or one larger than any page, leaves the picture
    // uncropped.
    bool keyword(Kw kw, int32_t param);
    // The picture's data: hex digits (white space between them, as writers
    // break their lines, is passed over), or the raw bytes of \bin.
    void hex(const unsigned char *s, size_t n);
    void binary(const unsigned char *s, size_t n);
    // The group ends. Appends the picture to `tables.pictures` and returns
    // its index when the document shows it, -1 when it is left out. With
    // `keepData` false (a sink that reads the characters only) the bytes are
    // checked but not kept.
    int finish(RtfTables &tables, bool keepData);

private:
    enum class Kind : uint8_t { Unknown, Shown, Other }; // \pngblip or \jpegblip; a metafile or bitmap
    void setKind(Kind kind);

    QByteArray m_data;
    Kind m_kind = Kind::Unknown;
    bool m_tooLarge = false;
    int m_nibble = -1; // the first hex digit of a byte, until its second comes
    int32_t m_goalWidth = 0, m_goalHeight = 0;
    int32_t m_scaleX = 100, m_scaleY = 100;
    int32_t m_crop[4] = {};      // left, right, top, bottom
    int64_t m_chapterPixels = 0; // of the pictures shown so far
};

} // namespace richtext::rtf
