#include "rtfload.h"

#include "rtfdocument.h"
#include "rtfreader.h"

#include <QTextDocument>

namespace richtext {

namespace {

// The plain-text sink: QTextDocument's character sequence, nothing else.
class TextBuilder final : public RtfSink {
public:
    explicit TextBuilder(QString &out) : m_out(out) { }
    bool ignoresFormats() const override { return true; }
    void text(QStringView text, const CharFormat &format) override
    {
        if (format.has(CharFormat::NoteMark))
            m_out.resize(m_out.size() + text.size(), QChar(NoteMarkChar));
        else
            m_out.append(text);
    }
    void blockFormat(const BlockFormat &) override { }
    void newBlock() override { m_out.append(QChar::ParagraphSeparator); }
    void beginTable(int, int, const TableFormat &) override { }
    // QTextDocument starts every cell with a frame marker and ends the
    // table with another; each ends the block before it.
    void beginCell(int, int, int, int) override { m_out.append(QChar(CellMarker)); }
    void endTable() override { m_out.append(QChar(TableEndMarker)); }

private:
    QString &m_out;
};

} // namespace

void readChapter(QByteArrayView bytes, RtfSink &sink, const RtfOptions &options)
{
    if (isRtf(bytes))
        readRtf(bytes, sink, options);
    else
        readPlainText(bytes, sink);
}

bool isRtf(QByteArrayView bytes)
{
    qsizetype i = 0;
    while (i < bytes.size() && (bytes[i] == ' ' || bytes[i] == '\r' || bytes[i] == '\n' || bytes[i] == '\t'))
        ++i;
    return bytes.sliced(i).startsWith("{\\rtf");
}

namespace {

void readText(QByteArrayView bytes, QString &out, const RtfOptions &options)
{
    out.resize(0); // keeps the capacity
    // Chapters are mostly \'hh escapes: about four bytes a character.
    out.reserve(bytes.size() / 3 + 64);
    TextBuilder sink(out);
    readChapter(bytes, sink, options);
}

} // namespace

QString loadText(QByteArrayView bytes, const RtfOptions &options)
{
    QString out;
    readText(bytes, out, options);
    return out;
}

QString loadText(QByteArrayView bytes)
{
    return loadText(bytes, RtfOptions{});
}

void loadTextInto(QByteArrayView bytes, QString &out)
{
    readText(bytes, out, RtfOptions{});
}

std::unique_ptr<QTextDocument> loadDocument(QByteArrayView bytes)
{
    auto doc = std::make_unique<QTextDocument>();
    DocumentBuilder sink(*doc);
    readChapter(bytes, sink);
    return doc;
}

} // namespace richtext
