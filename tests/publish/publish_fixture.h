#pragma once
// Small manuscripts for the publishing tests: chapters in the dialect a
// word processor writes for Persian (code page 1256, Arabic-charset font,
// \uN with a fallback), files, and a chapter's stored stream read back.

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QStringList>
#include <gtest/gtest.h>
#include <ostream>
#include <zlib.h>

// Test failures show text as text.
inline void PrintTo(const QString &s, std::ostream *os)
{
    *os << '"' << s.toStdString() << '"';
}
inline void PrintTo(const QByteArray &s, std::ostream *os)
{
    *os << '"' << s.toStdString() << '"';
}

namespace publishtest {

// Paragraphs right to left, the first a heading (\outlinelevel0).
inline QByteArray persianChapter(const QStringList &paragraphs)
{
    QByteArray rtf = "{\\rtf1\\ansi\\ansicpg1256\\uc1\\deff0{\\fonttbl{\\f0\\fnil\\fcharset178 Arial;}}\r\n";
    if (paragraphs.isEmpty())
        rtf += "\\pard\\rtlpar\\f0 \\par\r\n";
    for (qsizetype k = 0; k < paragraphs.size(); ++k) {
        rtf += k == 0 ? "\\pard\\rtlpar\\outlinelevel0\\f0 " : "\\pard\\rtlpar\\f0 ";
        for (QChar c : paragraphs[k]) {
            if (c.unicode() < 0x80 && c != u'\\' && c != u'{' && c != u'}')
                rtf += char(c.unicode());
            else
                rtf += "\\u" + QByteArray::number(int(int16_t(c.unicode()))) + '?';
        }
        rtf += "\\par\r\n";
    }
    return rtf + "}";
}

inline void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    ASSERT_EQ(f.write(bytes), bytes.size());
}

inline QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A chapter resource's inflated bytes.
inline QByteArray inflate(const QByteArray &stored)
{
    QByteArray out;
    z_stream z{};
    if (inflateInit(&z) != Z_OK)
        return out;
    z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(stored.constData()));
    z.avail_in = uInt(stored.size());
    char buffer[4096];
    int rc = Z_OK;
    while (rc == Z_OK) {
        z.next_out = reinterpret_cast<Bytef *>(buffer);
        z.avail_out = sizeof buffer;
        rc = ::inflate(&z, Z_NO_FLUSH);
        out.append(buffer, qsizetype(sizeof buffer - z.avail_out));
    }
    inflateEnd(&z);
    return out;
}

} // namespace publishtest
