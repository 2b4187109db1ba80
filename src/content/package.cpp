/*
 * Reads and writes a table of named byte resources, either as a package on its own or appended to
 * a program. Every way of loading ends in Package::parse, which checks the table and leaves
 * entries as views into one shared byte array; find and open work on those views. serialize and
 * bindProgram write the layout that parse and readTrailer take apart, so a field's width or order
 * has to change on both sides together. bookPackage keeps one package for the whole process,
 * loaded from the running executable at first use unless installBookPackage has already set one.
 */
#include "package.h"

#include "failure.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <optional>
#include <set>
#include <zlib.h>

namespace content {

namespace {

constexpr char kMagic[8] = {'H', 'F', 'Z', 'B', 'O', 'O', 'K', '1'};
constexpr char kTrailerMagic[8] = {'H', 'F', 'Z', 'T', 'A', 'I', 'L', '1'};
constexpr qsizetype kTrailerSize = 24;
// The part of an entry before its type and name: four 2-byte fields and two 8-byte ones, 4 * 2 + 2
// * 8 = 24.
constexpr qsizetype kEntryFixedSize = 24;
// A book has a few thousand resources at most; a larger count in a header is
// damage, and refusing it early keeps a hostile header from costing memory.
constexpr quint32 kMaxEntries = 1'000'000;

// Bounds-checked little-endian reader over untrusted bytes. Once a read runs
// past the end the reader stays failed and every later read yields zero.
class ByteReader {
public:
    explicit ByteReader(QByteArrayView bytes) : m_bytes(bytes) { }

    bool ok() const { return m_ok; }
    qsizetype pos() const { return m_pos; }

    quint64 uint(int width)
    {
        if (!take(width))
            return 0;
        quint64 v = 0;
        // take() has already moved m_pos past the field, so it starts at m_pos - width. Going from
        // the last byte down puts the highest first: 34 12 gives 0x12, then 0x1234.
        for (int i = width - 1; i >= 0; --i)
            v = (v << 8) | quint8(m_bytes[m_pos - width + i]);
        return v;
    }
    QByteArrayView bytes(qsizetype n)
    {
        if (!take(n))
            return {};
        return m_bytes.sliced(m_pos - n, n);
    }

private:
    bool take(qsizetype n)
    {
        // Compared with what is left, not as m_pos + n, which could overflow for a huge length.
        // m_pos never passes the end, so the difference is never negative.
        if (!m_ok || n < 0 || n > m_bytes.size() - m_pos) {
            m_ok = false;
            return false;
        }
        m_pos += n;
        return true;
    }

    QByteArrayView m_bytes;
    qsizetype m_pos = 0;
    bool m_ok = true;
};

void putUint(QByteArray &out, quint64 v, int width)
{
    for (int i = 0; i < width; ++i)
        out.append(char((v >> (8 * i)) & 0xff));
}

bool isPrintableAscii(QByteArrayView s)
{
    // The space (0x20) is refused too. Bytes from 0x80 up fail on either kind of char: negative
    // where it is signed, above 0x7e where it is not.
    for (char c : s)
        if (c < 0x21 || c > 0x7e)
            return false;
    return !s.isEmpty();
}

// Only `asked` is folded, 'a' (0x61) to 'A' (0x41) and so on; `stored` must already be upper case,
// which parse enforces. A stored lower-case letter would never match.
bool sameIgnoringCase(QByteArrayView stored, QStringView asked)
{
    if (stored.size() != asked.size())
        return false;
    for (qsizetype i = 0; i < stored.size(); ++i) {
        const char16_t c = asked[i].unicode();
        const char16_t upper = (c >= u'a' && c <= u'z') ? char16_t(c - 32) : c;
        if (char16_t(quint8(stored[i])) != upper)
            return false;
    }
    return true;
}

struct Trailer {
    quint64 offset = 0;
    quint64 size = 0;
};

// The trailer at the end of a program file, if there is one that fits the file.
std::optional<Trailer> readTrailer(QByteArrayView tail, quint64 fileSize, const QString &subject)
{
    // A missing magic means there is no package, which is no error; only a trailer that has the
    // magic and wrong numbers throws.
    if (tail.size() != kTrailerSize || QByteArrayView(kTrailerMagic, 8) != tail.sliced(16, 8))
        return std::nullopt;
    ByteReader r(tail);
    // Braces evaluate left to right, so the offset is read before the size, as they are stored.
    Trailer t{r.uint(8), r.uint(8)};
    // The first two tests keep the sum in the third from wrapping. The third wants the package to
    // end exactly where the trailer begins: in a file of 1000 bytes, offset 700 goes only with
    // size 276, since 700 + 276 = 1000 - 24.
    if (t.offset > fileSize || t.size > fileSize - t.offset || t.offset + t.size != fileSize - kTrailerSize)
        throw DamagedPackage(subject, QStringLiteral("its trailer points outside the program file"));
    return t;
}

QByteArray readFileRange(QFile &file, quint64 offset, quint64 size, const QString &subject)
{
    if (!file.seek(qint64(offset)))
        throw DamagedPackage(subject, QStringLiteral("cannot read %1").arg(file.fileName()));
    QByteArray data = file.read(qint64(size));
    // read() may return fewer bytes than asked, at the end of the file or on an error; both are
    // reported as truncation.
    if (quint64(data.size()) != size)
        throw DamagedPackage(subject, QStringLiteral("%1 is truncated").arg(file.fileName()));
    return data;
}

void openForReading(QFile &file)
{
    if (!file.open(QIODevice::ReadOnly))
        throw Failure(QStringLiteral("Cannot open file \"%1\". %2").arg(file.fileName(), file.errorString()));
}

std::optional<Trailer> trailerOf(QFile &file, const QString &subject)
{
    const quint64 size = quint64(file.size());
    // Also keeps size - kTrailerSize below from wrapping, as it is unsigned.
    if (size < quint64(kTrailerSize))
        return std::nullopt;
    return readTrailer(readFileRange(file, size - kTrailerSize, kTrailerSize, subject), size, subject);
}

// Reads an entry in place. It shares the package's storage, so the stream
// stays valid when the package it came from is replaced (tests install one
// book after another) or goes away.
class EntryStream : public QBuffer {
public:
    EntryStream(std::shared_ptr<const QByteArray> storage, QByteArrayView bytes)
        : m_storage(std::move(storage))
    {
        // fromRawData copies nothing: the buffer points straight into the package's bytes, and
        // m_storage keeps them alive.
        setData(QByteArray::fromRawData(bytes.data(), bytes.size()));
        open(QIODevice::ReadOnly);
    }

private:
    std::shared_ptr<const QByteArray> m_storage;
};

std::optional<Package> &installedPackage()
{
    static std::optional<Package> package;
    return package;
}

} // namespace

QString bookInThisProgram()
{
    return QStringLiteral("The book inside this program");
}

QString bookInside(const QString &path)
{
    return QStringLiteral("The book inside %1").arg(path);
}

QString packageFile(const QString &path)
{
    return QStringLiteral("The package %1").arg(path);
}

Package Package::parse(std::shared_ptr<const QByteArray> storage, const QString &subject)
{
    const QByteArrayView all(*storage);
    ByteReader r(all);
    // Input shorter than 8 bytes yields an empty view here, so it is reported as a wrong magic as
    // well.
    if (r.bytes(8) != QByteArrayView(kMagic, 8))
        throw DamagedPackage(subject, QStringLiteral("wrong magic"));
    const quint32 count = quint32(r.uint(4));
    // The product is taken in 64 bits so that it cannot wrap. It ties the reserve below to the
    // real size: 100 bytes can claim at most 4 entries (96 bytes), and 5 would need 120.
    if (!r.ok() || count > kMaxEntries || quint64(count) * kEntryFixedSize > quint64(all.size()))
        throw DamagedPackage(subject, QStringLiteral("bad entry count"));

    Package package;
    package.m_storage = storage;
    package.m_entries.reserve(count);
    for (quint32 i = 0; i < count; ++i) {
        const auto typeLen = qsizetype(r.uint(2));
        const auto nameLen = qsizetype(r.uint(2));
        Entry e;
        e.language = quint16(r.uint(2));
        // The reserved field is read only to step over it; its value is ignored.
        r.uint(2);
        const quint64 offset = r.uint(8);
        const quint64 size = r.uint(8);
        e.type = r.bytes(typeLen).toByteArray();
        e.name = r.bytes(nameLen).toByteArray();
        // One test covers all the reads of this entry, because a failed reader stays failed. It
        // has to come before the fields are used, as they may be zeros from a failed read.
        if (!r.ok())
            throw DamagedPackage(subject, QStringLiteral("truncated entry table"));
        if (offset > quint64(all.size()) || size > quint64(all.size()) - offset)
            throw DamagedPackage(subject, QStringLiteral("entry %1 lies outside the package").arg(i + 1));
        // Upper case is required here because sameIgnoringCase folds only the name asked for.
        if (!isPrintableAscii(e.type) || !isPrintableAscii(e.name) || e.type != e.type.toUpper()
            || e.name != e.name.toUpper())
            throw DamagedPackage(subject, QStringLiteral("entry %1 has a bad name").arg(i + 1));
        // The view points into `storage`, which the package shares, so moving or copying the
        // package leaves it valid.
        e.bytes = all.sliced(qsizetype(offset), qsizetype(size));
        package.m_entries.push_back(std::move(e));
    }
    return package;
}

Package Package::fromBytes(QByteArray bytes, const QString &subject)
{
    return parse(std::make_shared<const QByteArray>(std::move(bytes)), subject);
}

Package Package::fromPackageFile(const QString &path)
{
    QFile file(path);
    openForReading(file);
    const QString subject = packageFile(path);
    return fromBytes(readFileRange(file, 0, quint64(file.size()), subject), subject);
}

Package Package::fromProgramFile(const QString &path, const QString &subject)
{
    const QString whose = subject.isEmpty() ? bookInside(path) : subject;
    QFile file(path);
    openForReading(file);
    const std::optional<Trailer> t = trailerOf(file, whose);
    if (!t)
        throw DamagedPackage(whose, QStringLiteral("%1 carries no book").arg(QFileInfo(path).fileName()));
    return fromBytes(readFileRange(file, t->offset, t->size, whose), whose);
}

Package Package::fromAnyFile(const QString &path)
{
    QFile file(path);
    openForReading(file);
    // A file with the trailer's magic but numbers that do not fit throws here; it is not tried as
    // a bare package.
    const std::optional<Trailer> t = trailerOf(file, bookInside(path));
    if (t)
        return fromBytes(readFileRange(file, t->offset, t->size, bookInside(path)), bookInside(path));
    return fromBytes(readFileRange(file, 0, quint64(file.size()), packageFile(path)), packageFile(path));
}

const Entry *Package::find(QStringView name, QStringView type) const
{
    // Searches in table order and the first match wins. The pointer is into m_entries, so it must
    // not outlive this package.
    for (const Entry &e : m_entries)
        if (sameIgnoringCase(e.name, name) && sameIgnoringCase(e.type, type))
            return &e;
    return nullptr;
}

std::unique_ptr<QIODevice> Package::open(QStringView name, QStringView type) const
{
    const Entry *e = find(name, type);
    if (!e)
        throw ResourceNotFound(name.toString());
    return std::make_unique<EntryStream>(m_storage, e->bytes);
}

NewEntry chapterEntry(int n, const QByteArray &rtf)
{
    // compressBound gives the largest size the stream can need; compress2 then sets `size` to the
    // length it wrote, and the array is cut to that.
    uLongf size = compressBound(uLong(rtf.size()));
    QByteArray stream(qsizetype(size), Qt::Uninitialized);
    if (compress2(reinterpret_cast<Bytef *>(stream.data()), &size,
                  reinterpret_cast<const Bytef *>(rtf.constData()), uLong(rtf.size()), Z_BEST_COMPRESSION)
        != Z_OK)
        throw Failure(QStringLiteral("cannot compress chapter %1").arg(n));
    stream.resize(qsizetype(size));
    return {QStringLiteral("RTF"), QStringLiteral("TRIAL%1").arg(n), 1025, stream};
}

QByteArray serialize(const std::vector<NewEntry> &entries)
{
    // Names are encoded once, so the table's size and its contents agree even
    // where upper-casing changes a name's length.
    std::vector<std::pair<QByteArray, QByteArray>> names;
    std::set<std::pair<QByteArray, QByteArray>> seen;
    // Starts with the 8-byte magic and the 4-byte count. One entry "RTF", "TRIAL1" makes it 12 +
    // 24 + 3 + 6 = 45, so its data begins at byte 45.
    qsizetype tableSize = 12;
    for (const NewEntry &e : entries) {
        names.emplace_back(e.type.toUpper().toLatin1(), e.name.toUpper().toLatin1());
        if (!seen.insert(names.back()).second)
            throw Failure(
                QStringLiteral("two resources of type %1 are named %2 (names ignore case)")
                    .arg(QString::fromLatin1(names.back().first), QString::fromLatin1(names.back().second)));
        tableSize += kEntryFixedSize + names.back().first.size() + names.back().second.size();
    }
    QByteArray table;
    QByteArray data;
    for (size_t i = 0; i < entries.size(); ++i) {
        const NewEntry &e = entries[i];
        const auto &[type, name] = names[i];
        putUint(table, quint64(type.size()), 2);
        putUint(table, quint64(name.size()), 2);
        putUint(table, e.language, 2);
        putUint(table, 0, 2);
        // Offsets count from the start of the package, and the data follows the whole table, so
        // the table's final size must be known before the first entry is written.
        putUint(table, quint64(tableSize + data.size()), 8);
        putUint(table, quint64(e.bytes.size()), 8);
        table += type;
        table += name;
        data += e.bytes;
    }
    QByteArray out(kMagic, 8);
    putUint(out, quint64(entries.size()), 4);
    return out + table + data;
}

QByteArrayView stripPackage(QByteArrayView program, const QString &subject)
{
    if (program.size() < kTrailerSize)
        return program;
    const std::optional<Trailer> t =
        readTrailer(program.last(kTrailerSize), quint64(program.size()), subject);
    // Cutting at the package's offset drops the trailer too. The result is a view of `program`,
    // not a copy.
    return t ? program.first(qsizetype(t->offset)) : program;
}

QByteArray bindProgram(QByteArrayView reader, QByteArrayView package)
{
    // A package already there is dropped first, so binding again replaces it. With 1000 bare bytes
    // and a 200-byte package the result has 1224, and readTrailer finds 1000 + 200 = 1224 - 24.
    const QByteArrayView bare = stripPackage(reader);
    QByteArray out;
    out.reserve(bare.size() + package.size() + kTrailerSize);
    out.append(bare.data(), bare.size());
    out.append(package.data(), package.size());
    putUint(out, quint64(bare.size()), 8);
    putUint(out, quint64(package.size()), 8);
    out.append(kTrailerMagic, 8);
    return out;
}

const Package &bookPackage()
{
    std::optional<Package> &p = installedPackage();
    // If loading throws, the holder stays empty and the next call tries again. The reference
    // returned is to the holder itself, so after installBookPackage it shows the new package, and
    // entry pointers taken earlier are no longer valid.
    if (!p)
        p = Package::fromProgramFile(QCoreApplication::applicationFilePath(), bookInThisProgram());
    return *p;
}

namespace {
// Loading the program's own package in bookPackage does not count, so this stays 0 until the first
// installation.
int g_bookPackageGeneration = 0;
}

void installBookPackage(Package package)
{
    installedPackage() = std::move(package);
    ++g_bookPackageGeneration;
}

int bookPackageGeneration()
{
    return g_bookPackageGeneration;
}

} // namespace content
