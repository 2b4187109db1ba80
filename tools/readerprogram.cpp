#include "readerprogram.h"

#include "content/readermark.h"

#include <QByteArray>
#include <cstring>
#include <gelf.h>
#include <libelf.h>
#include <memory>

namespace bookpack {

namespace {

struct ElfDeleter {
    void operator()(Elf *e) const { elf_end(e); }
};

// True when the section's bytes are the mark (with or without its NUL).
bool holdsMark(Elf_Scn *section)
{
    constexpr QByteArrayView mark(HAFEZ_READER_MARK);
    Elf_Data *data = elf_getdata(section, nullptr);
    if (!data || !data->d_buf)
        return false;
    QByteArrayView bytes(static_cast<const char *>(data->d_buf), qsizetype(data->d_size));
    if (bytes.endsWith('\0'))
        bytes.chop(1);
    return bytes == mark;
}

} // namespace

QString whyNotAReader(QByteArrayView program)
{
    if (elf_version(EV_CURRENT) == EV_NONE)
        return QStringLiteral("cannot read ELF files here: %1").arg(QString::fromLocal8Bit(elf_errmsg(-1)));
    // libelf wants a writable buffer; it reads the bytes in place.
    QByteArray copy(program.data(), program.size());
    const std::unique_ptr<Elf, ElfDeleter> elf(elf_memory(copy.data(), size_t(copy.size())));
    if (!elf || elf_kind(elf.get()) != ELF_K_ELF)
        return QStringLiteral("it is not a program");
    GElf_Ehdr header;
    if (!gelf_getehdr(elf.get(), &header) || (header.e_type != ET_EXEC && header.e_type != ET_DYN))
        return QStringLiteral("it is not a program");
    size_t names = 0;
    if (elf_getshdrstrndx(elf.get(), &names) != 0)
        return QStringLiteral("it is not a book reader program");
    for (Elf_Scn *section = nullptr; (section = elf_nextscn(elf.get(), section));) {
        GElf_Shdr sh;
        if (!gelf_getshdr(section, &sh))
            break;
        const char *name = elf_strptr(elf.get(), names, sh.sh_name);
        if (name && std::strcmp(name, HAFEZ_READER_MARK_SECTION) == 0 && holdsMark(section))
            return {};
    }
    return QStringLiteral("it is not a book reader program");
}

} // namespace bookpack
