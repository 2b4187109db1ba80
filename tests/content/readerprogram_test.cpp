#include "content/package.h"
#include "readerprogram.h"

#include <QFile>
#include <gtest/gtest.h>

namespace {

QByteArray fileBytes(const char *path)
{
    QFile f(QString::fromLocal8Bit(path));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

TEST(ReaderProgram, OnlyAProgramCarryingTheMarkIsAReader)
{
    const QByteArray reader = fileBytes(HAFEZ_READER);
    ASSERT_FALSE(reader.isEmpty());
    const QByteArray book =
        content::serialize({{QStringLiteral("txt"), QStringLiteral("text1"), 1025, "lines"}});
    const qsizetype at = reader.indexOf("hafez reader of HFZBOOK1 packages");
    ASSERT_GE(at, 0);
    QByteArray otherMark = reader;
    otherMark[at + 6] = 'R';
    QByteArray objectFile = reader;
    objectFile[16] = 1; // e_type ET_REL: an object file, not a program

    const struct {
        const char *what;
        QByteArray bytes;
        bool reader;
    } cases[] = {
        {"the bare reader", reader, true},
        {"a reader with a book bound to it", content::bindProgram(reader, book), true},
        {"another program of the project", fileBytes(HAFEZ_OTHER_PROGRAM), false},
        {"the reader with another mark", otherMark, false},
        {"the reader as an object file", objectFile, false},
        {"a text file", QByteArray("#!/bin/sh\necho hello\n"), false},
        {"an empty file", QByteArray(), false},
        {"the ELF header alone", reader.first(64), false},
        {"the reader cut in half", reader.first(reader.size() / 2), false},
    };
    for (const auto &c : cases) {
        const QString why = bookpack::whyNotAReader(content::stripPackage(c.bytes));
        EXPECT_EQ(why.isEmpty(), c.reader) << c.what << ": " << why.toStdString();
    }
}
