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

// The machine this program was built for: a reader is bound as it is, so it
// must run here as this program does.
constexpr unsigned char kClass = sizeof(void *) == 8 ? ELFCLASS64 : ELFCLASS32;
constexpr unsigned char kByteOrder = __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__ ? ELFDATA2LSB : ELFDATA2MSB;
#if defined(__x86_64__)
constexpr GElf_Half kMachine = EM_X86_64;
#elif defined(__aarch64__)
constexpr GElf_Half kMachine = EM_AARCH64;
#elif defined(__i386__)
constexpr GElf_Half kMachine = EM_386;
#elif defined(__arm__)
constexpr GElf_Half kMachine = EM_ARM;
#elif defined(__riscv)
constexpr GElf_Half kMachine = EM_RISCV;
#elif defined(__powerpc64__)
constexpr GElf_Half kMachine = EM_PPC64;
#elif defined(__s390x__)
constexpr GElf_Half kMachine = EM_S390;
#else
#error "the ELF machine of this build is not known here"
#endif

// Whether the system can start the file: a program interpreter to load it
// (a program linked to shared libraries), or else an entry point inside a
// segment loaded for execution. A shared library has neither; a file with
// only the mark section and a header (380 bytes) has no segments at all.
bool canBeStarted(Elf *elf, const GElf_Ehdr &header)
{
    size_t count = 0;
    if (elf_getphdrnum(elf, &count) != 0)
        return false;
    bool entryInCode = false;
    for (size_t i = 0; i < count; ++i) {
        GElf_Phdr segment;
        if (!gelf_getphdr(elf, int(i), &segment))
            return false;
        if (segment.p_type == PT_INTERP)
            return true;
        if (segment.p_type == PT_LOAD && (segment.p_flags & PF_X) && header.e_entry >= segment.p_vaddr
            && header.e_entry - segment.p_vaddr < segment.p_memsz)
            entryInCode = true;
    }
    return header.e_entry != 0 && entryInCode;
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
    if (header.e_ident[EI_CLASS] != kClass || header.e_ident[EI_DATA] != kByteOrder
        || header.e_machine != kMachine)
        return QStringLiteral("it is a program for another kind of machine");
    if (!canBeStarted(elf.get(), header))
        return QStringLiteral("it is not a program that can be started");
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
