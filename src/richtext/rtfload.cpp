// Placeholder until the RTF reader lands: loads bytes as Latin-1 plain text.
#include "rtfload.h"

#include <QTextDocument>

namespace richtext {

bool isRtf(QByteArrayView bytes)
{
    qsizetype i = 0;
    while (i < bytes.size() && (bytes[i] == ' ' || bytes[i] == '\r' || bytes[i] == '\n' || bytes[i] == '\t'))
        ++i;
    return bytes.sliced(i).startsWith("{\\rtf");
}

QString loadText(QByteArrayView bytes)
{
    QString s = QString::fromLatin1(bytes);
    s.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    s.replace(QLatin1Char('\n'), QChar::ParagraphSeparator);
    return s;
}

std::unique_ptr<QTextDocument> loadDocument(QByteArrayView bytes)
{
    auto doc = std::make_unique<QTextDocument>();
    QString s = QString::fromLatin1(bytes);
    s.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    doc->setPlainText(s);
    return doc;
}

} // namespace richtext
