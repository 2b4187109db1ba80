/*
 * Checks how bookpack::whyNotAReader tells a book reader program from other files. The built
 * reader is loaded once; copies of it get a few bytes altered, and a small ELF file is put
 * together by hand, so that a chosen check has to refuse them. The table at the end strips a bound
 * book from the candidate, asks for the reason, and takes an empty reason to mean a reader.
 */
#include "content/package.h"
#include "content/readermark.h"
#include "readerprogram.h"

#include <QFile>
#include <gtest/gtest.h>

namespace {

// Gives no bytes for a file that cannot be opened, which is why the test asserts that the reader
// is not empty before altering it.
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
    const qsizetype at = reader.indexOf(HAFEZ_READER_MARK);
    ASSERT_GE(at, 0);
    QByteArray otherMark = reader;
    // One byte is overwritten in place, so the ELF offsets still hold and the refusal has to come
    // from the mark.
    otherMark[at + 6] = 'R';
    QByteArray objectFile = reader;
    objectFile[16] = 1; // e_type ET_REL: an object file, not a program
    // e_machine, little-endian at 18: another machine's program.
    QByteArray otherMachine = reader;
    // The cast matters where char is signed: 183 would read as -73 there and never match.
    const bool arm = uchar(reader[18]) == 183; // EM_AARCH64
    otherMachine[18] = char(arm ? 62 : 183);   // EM_X86_64 or EM_AARCH64
    // Both machine numbers fit in the low byte, so the high byte is 0 for either.
    otherMachine[19] = 0;
    QByteArray otherClass = reader;
    otherClass[4] = char(reader[4] == 2 ? 1 : 2); // ELFCLASS32 <-> ELFCLASS64
    // Only an ELF header and the mark section, as 380 bytes can be: no
    // segment, nothing to start.
    QByteArray markedHeaderOnly;
    {
        const QByteArray mark = HAFEZ_READER_MARK;
        const QByteArray sectionName = HAFEZ_READER_MARK_SECTION;
        // An ELF string table starts with a zero byte, so the section name stands at index 1 and
        // .shstrtab at the name's length plus 2. For a name of 12 letters that is 14: the leading
        // zero, the letters and their closing zero come first.
        const QByteArray names = '\0' + sectionName + '\0' + QByteArray(".shstrtab") + '\0';
        // Low byte first: 0x0102 is appended as 02 01. u32 and u64 split their value into halves
        // and build on this, low half first.
        const auto u16 = [](QByteArray &b, int v) { b.append(char(v & 0xff)).append(char(v >> 8)); };
        const auto u32 = [&](QByteArray &b, quint32 v) {
            u16(b, int(v & 0xffff));
            u16(b, int(v >> 16));
        };
        const auto u64 = [&](QByteArray &b, quint64 v) {
            u32(b, quint32(v));
            u32(b, quint32(v >> 32));
        };
        QByteArray &e = markedHeaderOnly;
        e = reader.first(16);        // the reader's own identification
        u16(e, 2);                   // ET_EXEC
        e.append(reader.mid(18, 2)); // this machine
        u32(e, 1);                   // version
        u64(e, 0x401000);            // an entry, in nothing loaded
        u64(e, 0);                   // no program headers
        // The section headers come after the 64-byte header, the mark and the names.
        const quint64 shoff = 64 + mark.size() + names.size();
        u64(e, shoff);
        // From here: no flags, a header of 64 bytes, program headers of 56 bytes but none of them,
        // and three section headers of 64 bytes with their names in section 2.
        u32(e, 0);
        u16(e, 64);
        u16(e, 56);
        u16(e, 0);
        u16(e, 64);
        u16(e, 3);
        u16(e, 2);
        e += mark + names;
        const auto section = [&](quint32 name, quint32 type, quint64 offset, quint64 size) {
            u32(e, name);
            u32(e, type);
            u64(e, 0);
            u64(e, 0);
            u64(e, offset);
            u64(e, size);
            u32(e, 0);
            u32(e, 0);
            u64(e, 1);
            u64(e, 0);
        };
        // ELF reserves section 0 as an empty entry, which makes the mark section 1 and the names
        // section 2.
        section(0, 0, 0, 0);
        section(1, 1, 64, quint64(mark.size())); // hafez_reader, PROGBITS
        section(quint32(sectionName.size()) + 2, 3, 64 + quint64(mark.size()),
                quint64(names.size())); // .shstrtab
    }

    const struct {
        const char *what;
        QByteArray bytes;
        bool reader;
        // For a file made to fail one check: that check's reason, so that
        // an earlier one refusing it for another cause is caught.
        const char *why = nullptr;
    } cases[] = {
        {"the bare reader", reader, true},
        {"a reader with a book bound to it", content::bindProgram(reader, book), true},
        {"another program of the project", fileBytes(HAFEZ_OTHER_PROGRAM), false},
        {"the reader with another mark", otherMark, false, "it is not a book reader program"},
        {"the reader as an object file", objectFile, false, "it is not a program"},
        {"the reader for another machine", otherMachine, false,
         "it is a program for another kind of machine"},
        {"the reader of another word size", otherClass, false, "it is a program for another kind of machine"},
        {"a marked shared library", fileBytes(HAFEZ_MARKED_LIBRARY), false},
        {"a marked header with nothing to start", markedHeaderOnly, false,
         "it is not a program that can be started"},
        {"a text file", QByteArray("#!/bin/sh\necho hello\n"), false},
        {"an empty file", QByteArray(), false},
        {"the ELF header alone", reader.first(64), false},
        {"the reader cut in half", reader.first(reader.size() / 2), false},
    };
    for (const auto &c : cases) {
        // The book comes off first, because the second row has one bound behind the program.
        const QString why = bookpack::whyNotAReader(content::stripPackage(c.bytes));
        EXPECT_EQ(why.isEmpty(), c.reader) << c.what << ": " << why.toStdString();
        if (c.why) {
            EXPECT_EQ(why.toStdString(), c.why) << c.what;
        }
    }
}
