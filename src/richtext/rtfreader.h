#pragma once
// The RTF reader: one pass over untrusted bytes that pushes the document to
// an RtfSink. It reads RTF the way word processors write it and never
// fails: unbalanced, truncated or hostile input gives whatever text could be
// read, within fixed limits on the reader's state.

#include "rtfformat.h"

#include <QByteArrayView>
#include <QStringView>

namespace richtext {

struct RtfOptions {
    // Footnote and endnote texts are gathered after the body, under a
    // separator block, with the same marks as in the text.
    bool gatherNotes = true;
    // Hidden text (\v) is left out, as a reader shows the document.
    bool showHidden = false;
};

// The paragraph that ends a document a limit of the reader has cut (notes
// past the last the reader keeps, or groups nested past its depth whose
// destination swallowed the text after them): "The rest of this chapter was
// left out: it is past what this program reads." A reader sees that text is
// missing instead of taking the chapter as whole.
inline constexpr QStringView LeftOutMark =
    u"— بقیهٔ این فصل کنار گذاشته شد؛ از حدی که این برنامه می\u200Cخواند بیشتر است. —";

// Reads `bytes` (an RTF document; callers check isRtf()) into `sink`.
// The sink receives begin() first; the tables handed to it live as long as
// this call.
void readRtf(QByteArrayView bytes, RtfSink &sink, const RtfOptions &options = {});

// Plain text as the control loads it: UTF-8 when the bytes are valid UTF-8
// (a byte-order mark is dropped), otherwise the book's code page 1256; one
// block per line (CR LF, LF or CR).
void readPlainText(QByteArrayView bytes, RtfSink &sink);

// A chapter file as the control loads it: readRtf() when the bytes are RTF
// (isRtf()), readPlainText() otherwise.
void readChapter(QByteArrayView bytes, RtfSink &sink, const RtfOptions &options = {});

} // namespace richtext
