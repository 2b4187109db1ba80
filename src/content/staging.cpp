#include "staging.h"

#include "failure.h"
#include "package.h"
#include "scratch.h"

#include <QFile>
#include <QIODevice>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <libdeflate.h>
#include <unistd.h>
#include <utility>
#include <zlib.h>

namespace content {

namespace {

constexpr int kStep = 4096;

qint64 chapterLimit = kChapterLimit;

// Writes one scratch file. It is the only code that creates, fills and closes
// one, so how a scratch file is replaced can change in this one place. A
// staging that ends before finish(), for whatever reason (a write error, a full
// disk, corrupt data, a chapter past the limit), deletes what it wrote: a
// partial file would otherwise stay on disk, and be loaded by whoever reads
// that path next.
//
// The file is overwritten from its start and cut to the written length by
// finish(), not emptied first: emptying it frees every page the file holds
// and writing fills them again, which costs a search more than the writes
// themselves. No one sees the file in between: it lives in this copy's own
// locked folder, closed to others, and the program loads it only after the
// staging has returned (and a staging that fails deletes it).
class ScratchWriter {
public:
    // Opens the file, creating it when missing. Throws CannotCreateFile.
    explicit ScratchWriter(const QString &path) : m_path(path), m_fd(scratch::openForWriting(path)) { }
    ~ScratchWriter()
    {
        if (m_fd >= 0) {
            ::close(m_fd);
            DeleteScratchFile(m_path);
        }
    }
    ScratchWriter(const ScratchWriter &) = delete;
    ScratchWriter &operator=(const ScratchWriter &) = delete;

    // Room for the next `size` (at most kWrite) bytes at the end of what is
    // gathered, to be filled in place and then counted with appended().
    // Writes are gathered: a chapter's 4096-byte steps would each cost a
    // system call.
    char *room(qsizetype size)
    {
        if (m_used + size > kWrite)
            flush();
        return m_buffer + m_used;
    }
    void appended(qsizetype size) { m_used += size; }

    // Writes what is gathered, cuts the file to what was written, and closes
    // it. A failing close can be the first report of a write that did not
    // reach the disk, so it fails the staging too.
    void finish()
    {
        flush();
        if (::ftruncate(m_fd, off_t(m_written)) != 0)
            throw writeFailure(errno);
        const int fd = std::exchange(m_fd, -1);
        if (::close(fd) != 0 && errno != EINTR) {
            const int err = errno;
            DeleteScratchFile(m_path);
            throw writeFailure(err);
        }
    }

private:
    static constexpr qsizetype kWrite = 64 * 1024;

    void flush()
    {
        const char *data = m_buffer;
        qsizetype size = std::exchange(m_used, 0);
        while (size > 0) {
            const ssize_t n = ::write(m_fd, data, size_t(size));
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                throw writeFailure(n == 0 ? ENOSPC : errno);
            data += n;
            size -= n;
            m_written += n;
        }
    }

    Failure writeFailure(int err) const
    {
        return Failure(QStringLiteral("Cannot write file \"%1\". %2")
                           .arg(m_path, QString::fromLocal8Bit(std::strerror(err))));
    }

    QString m_path;
    int m_fd;
    qint64 m_written = 0;
    qsizetype m_used = 0;
    char m_buffer[kWrite];
};

// Owns an inflate stream over a chapter's stored bytes; released on every
// path out. The package is in memory, so the stream is given all of its
// input at once and only the output comes in steps.
//
// The stream's Adler-32 check is computed here rather than by zlib, whose
// own is byte by byte and costs a search about a sixth of its inflating;
// libdeflate's uses the processor's vector instructions. It is compared with
// the stream's trailer when the stream ends, as zlib would compare it.
class Inflater {
public:
    explicit Inflater(QByteArrayView stored) : m_stored(stored)
    {
        if (inflateInit(&m_z) != Z_OK)
            throw InflateError();
        if (inflateValidate(&m_z, 0) != Z_OK) {
            inflateEnd(&m_z);
            throw InflateError();
        }
    }
    ~Inflater() { inflateEnd(&m_z); }
    Inflater(const Inflater &) = delete;
    Inflater &operator=(const Inflater &) = delete;

    // Up to `capacity` inflated bytes into `out`. 0 means the stream has
    // ended or the input ran out (a stream cut short is not an error).
    // Throws InflateError for corrupt data, a wrong check value included.
    int read(char *out, int capacity)
    {
        m_z.next_out = reinterpret_cast<Bytef *>(out);
        m_z.avail_out = uInt(capacity);
        while (m_z.avail_out > 0 && !m_ended) {
            if (m_z.avail_in == 0 && m_given < m_stored.size()) {
                const uInt n = uInt(std::min<qsizetype>(m_stored.size() - m_given, 1 << 30));
                m_z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(m_stored.data() + m_given));
                m_z.avail_in = n;
                m_given += n;
            }
            // With the input used up, zlib may still hold output (the rest of
            // a long match that did not fit the last step), so it is asked
            // once more; it says Z_BUF_ERROR when nothing is left.
            const uInt room = m_z.avail_out;
            const int rc = inflate(&m_z, Z_NO_FLUSH);
            if (rc == Z_STREAM_END)
                m_ended = true;
            else if (rc != Z_OK && rc != Z_BUF_ERROR)
                throw InflateError();
            else if (m_z.avail_in == 0 && m_given == m_stored.size() && m_z.avail_out == room)
                break;
        }
        const int got = capacity - int(m_z.avail_out);
        m_check = libdeflate_adler32(m_check, out, size_t(got));
        if (m_ended && m_check != trailer())
            throw InflateError();
        return got;
    }

private:
    // The check value that ends the stream, big-endian in the four bytes
    // zlib read last: at its end, zlib has read exactly up to the stream's end.
    uint32_t trailer() const
    {
        const qsizetype used = m_given - qsizetype(m_z.avail_in);
        if (used < 4)
            return ~m_check;
        const auto *t = reinterpret_cast<const unsigned char *>(m_stored.data()) + used - 4;
        return uint32_t(t[0]) << 24 | uint32_t(t[1]) << 16 | uint32_t(t[2]) << 8 | uint32_t(t[3]);
    }

    z_stream m_z{};
    QByteArrayView m_stored;
    qsizetype m_given = 0; // bytes of it handed to zlib
    uint32_t m_check = 1;  // Adler-32 of nothing
    bool m_ended = false;
};

} // namespace

QString ScratchFolder()
{
    return scratch::folderPath();
}

QString ScratchFile(QStringView fileName)
{
    return scratch::folderPath() + u'/' + fileName.toString();
}

void EnsureScratchFolder()
{
    scratch::ensureFolder();
}

StagedFile::~StagedFile()
{
    if (!m_kept)
        DeleteScratchFile(m_path);
}

StagedFile StageResource(QStringView name, QStringView type, const QString &file)
{
    const std::unique_ptr<QIODevice> resource = bookPackage().open(name, type);
    ScratchWriter out(file);
    for (qint64 n; (n = resource->read(out.room(kStep), kStep)) > 0;)
        out.appended(n);
    out.finish();
    return StagedFile(file);
}

StagedFile StageChapterTo(int n, const QString &file)
{
    ScratchWriter out(file);
    const QString name = QStringLiteral("trial%1").arg(n);
    const Entry *entry = bookPackage().find(name, u"rtf");
    if (!entry) {
        out.finish(); // a missing chapter leaves the file empty
        throw ResourceNotFound(name);
    }
    Inflater inflater(entry->bytes);
    qint64 inflated = 0;
    for (int got; (got = inflater.read(out.room(kStep), kStep)) > 0;) {
        inflated += got;
        if (inflated > chapterLimit)
            throw ChapterTooLarge(n, chapterLimit);
        out.appended(got);
    }
    out.finish();
    return StagedFile(file);
}

StagedFile StageChapter(int n)
{
    return StageChapterTo(n, ScratchFile(kChapterFile));
}

PictureChoice ChoosePicture(const QString &name, const QString &scratchName, qreal screenPixelRatio)
{
    const QString dense = name + QStringLiteral("@2x");
    // A lookup, not an open: a book without the dense picture is no failure.
    if (screenPixelRatio <= 1 || !bookPackage().find(dense, u"jpg"))
        return {name, scratchName, 1};
    const qsizetype dot = scratchName.lastIndexOf(u'.');
    const qsizetype at = dot < 0 ? scratchName.size() : dot;
    return {dense, QString(scratchName).insert(at, QStringLiteral("@2x")), 2};
}

void DeleteScratchFile(const QString &file)
{
    ::unlink(QFile::encodeName(file).constData());
}

void setChapterLimitForTesting(qint64 bytes)
{
    chapterLimit = bytes > 0 ? bytes : kChapterLimit;
}

} // namespace content
