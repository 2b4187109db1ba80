#include "staging.h"

#include "failure.h"
#include "package.h"
#include "scratch.h"

#include <QFile>
#include <QIODevice>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <isa-l/igzip_lib.h>
#include <memory>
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

    // Starts again from the file's start, forgetting what was gathered.
    void rewind()
    {
        m_used = 0;
        m_written = 0;
        if (::lseek(m_fd, 0, SEEK_SET) != 0)
            throw writeFailure(errno);
    }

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

// Inflates a chapter's zlib stream with ISA-L, whose inflater is more than
// twice as fast as zlib's on the book's chapters (a search inflates every
// one of them) and checks the Adler-32 with vector instructions. The package
// is in memory, so the stream is given all of its input at once and only the
// output comes in steps.
//
// It only ever answers for a sound stream. ISA-L accepts some damaged
// streams that zlib refuses (Huffman codes that do not add up, for one); in a
// whole stream the check value still catches them, but in one cut short it
// would not. So anything short of a stream that ended and matched its check
// (the header refused, corrupt data, the input used up, a wrong check) is
// "doubtful", and zlib, the inflater the package is written for, stages the
// chapter again and decides. A book in good order never takes that road.
class FastInflater {
public:
    explicit FastInflater(QByteArrayView stored) : m_state(std::make_unique<inflate_state>())
    {
        isal_inflate_init(m_state.get());
        m_state->crc_flag = ISAL_ZLIB_NO_HDR_VER;
        // The two-byte zlib header is read here, by zlib's rules: a stream
        // zlib would refuse there is left to zlib.
        const auto *in = reinterpret_cast<const unsigned char *>(stored.data());
        const bool header = stored.size() > 2 && (in[0] << 8 | in[1]) % 31 == 0 && (in[0] & 0x0F) == 8
            && (in[0] >> 4) <= 7 && (in[1] & 0x20) == 0; // no preset dictionary
        m_doubtful = !header || stored.size() > qsizetype(UINT32_MAX);
        if (!m_doubtful) {
            m_state->next_in = const_cast<unsigned char *>(in) + 2;
            m_state->avail_in = uint32_t(stored.size() - 2);
        }
    }

    // Up to `capacity` inflated bytes into `out`; 0 when the stream has ended
    // and matched its check, or when it became doubtful.
    int read(char *out, int capacity)
    {
        inflate_state &z = *m_state;
        z.next_out = reinterpret_cast<uint8_t *>(out);
        z.avail_out = uint32_t(capacity);
        while (z.avail_out > 0 && !m_doubtful && z.block_state != ISAL_BLOCK_FINISH) {
            const uint32_t in = z.avail_in, room = z.avail_out;
            const int rc = isal_inflate(&z);
            const bool moved = z.avail_in != in || z.avail_out != room || z.block_state == ISAL_BLOCK_FINISH;
            m_doubtful = rc != ISAL_DECOMP_OK || !moved;
        }
        return capacity - int(z.avail_out);
    }

    bool doubtful() const { return m_doubtful; }

private:
    std::unique_ptr<inflate_state> m_state; // about 100 KiB, so on the heap
    bool m_doubtful;
};

// zlib's inflater over a chapter's stored bytes, for the streams the fast
// one leaves to it; released on every path out.
class ZlibInflater {
public:
    explicit ZlibInflater(QByteArrayView stored)
    {
        if (inflateInit(&m_z) != Z_OK)
            throw InflateError();
        m_z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(stored.data()));
        m_z.avail_in = uInt(std::min<qsizetype>(stored.size(), UINT_MAX));
    }
    ~ZlibInflater() { inflateEnd(&m_z); }
    ZlibInflater(const ZlibInflater &) = delete;
    ZlibInflater &operator=(const ZlibInflater &) = delete;

    // Up to `capacity` inflated bytes into `out`. 0 means the stream has
    // ended or the input ran out (a stream cut short is not an error).
    // Throws InflateError for corrupt data, a wrong check value included.
    int read(char *out, int capacity)
    {
        m_z.next_out = reinterpret_cast<Bytef *>(out);
        m_z.avail_out = uInt(capacity);
        while (m_z.avail_out > 0 && !m_ended) {
            // With the input used up, zlib may still hold output (the rest of
            // a long match that did not fit the last step), so it is asked
            // once more; it says Z_BUF_ERROR when nothing is left.
            const uInt room = m_z.avail_out;
            const int rc = inflate(&m_z, Z_NO_FLUSH);
            if (rc == Z_STREAM_END)
                m_ended = true;
            else if (rc != Z_OK && rc != Z_BUF_ERROR)
                throw InflateError();
            else if (m_z.avail_in == 0 && m_z.avail_out == room)
                break;
        }
        return capacity - int(m_z.avail_out);
    }

private:
    z_stream m_z{};
    bool m_ended = false;
};

// Chapter streams inflated into `out` in 4096-byte steps. The fast road
// returns false when it leaves the stream in doubt, past the limit included,
// since zlib may find the data corrupt before it gets there.
bool inflateFast(QByteArrayView stored, ScratchWriter &out)
{
    FastInflater inflater(stored);
    qint64 inflated = 0;
    for (int got; (got = inflater.read(out.room(kStep), kStep)) > 0;) {
        if ((inflated += got) > chapterLimit)
            return false;
        out.appended(got);
    }
    return !inflater.doubtful();
}

// Throws InflateError and ChapterTooLarge.
void inflateWithZlib(int n, QByteArrayView stored, ScratchWriter &out)
{
    ZlibInflater inflater(stored);
    qint64 inflated = 0;
    for (int got; (got = inflater.read(out.room(kStep), kStep)) > 0;) {
        if ((inflated += got) > chapterLimit)
            throw ChapterTooLarge(n, chapterLimit);
        out.appended(got);
    }
}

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
    if (!inflateFast(entry->bytes, out)) {
        out.rewind();
        inflateWithZlib(n, entry->bytes, out);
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
