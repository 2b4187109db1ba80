/*
 * Feeds a plain text file to a sink as unformatted paragraphs, one per line. The bytes are decoded
 * whole, then cut at line ends, each line passing through one reused scratch string.
 */
#include "rtfreader.h"

#include "codepage.h"

#include <QStringDecoder>

namespace richtext {

namespace {

// Characters QTextDocument keeps apart from text are turned into structure
// or replaced, the same way as in RTF text.
void plainLine(QStringView line, RtfSink &sink, QString &scratch)
{
    scratch.resize(0);
    for (QChar c : line) {
        const char16_t u = c.unicode();
        if (u < 0x20 && u != '\t')
            continue;
        scratch += isReservedChar(u) ? QChar(0xFFFD) : c;
    }
    if (!scratch.isEmpty())
        sink.text(scratch, CharFormat{});
}

} // namespace

void readPlainText(QByteArrayView bytes, RtfSink &sink)
{
    RtfTables tables;
    sink.begin(tables);
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes = bytes.sliced(3);
    // Stateless makes a sequence cut off at the end of the input an error too, so it also leads to
    // the code page below.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(bytes);
    if (utf8.hasError())
        text = decodeCodePage(bytes, 1256);
    BlockFormat format;
    format.autoDirection = true;
    QString scratch;
    qsizetype start = 0;
    const QStringView all(text);
    for (qsizetype i = 0; i < all.size(); ++i) {
        const char16_t u = all[i].unicode();
        if (u != '\n' && u != '\r' && u != 0x2029)
            continue;
        plainLine(all.sliced(start, i - start), sink, scratch);
        // The format goes out after the line's text and before newBlock(), as it belongs to the
        // block being closed.
        sink.blockFormat(format);
        sink.newBlock();
        if (u == '\r' && i + 1 < all.size() && all[i + 1] == u'\n')
            ++i;
        start = i + 1;
    }
    // Runs even when nothing is left: "a\n" gives two paragraphs, the second empty, and empty
    // input gives one.
    plainLine(all.sliced(start), sink, scratch);
    sink.blockFormat(format);
}

} // namespace richtext
