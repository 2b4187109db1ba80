#include "staging.h"

#include "failure.h"
#include "inflate.h"
#include "package.h"
#include "scratch.h"

#include <QFile>
#include <QIODevice>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <unistd.h>
#include <utility>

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
    // With `kept`, the bytes are gathered there whole (its storage reused)
    // and written from it, for a caller that reads them straight away.
    explicit ScratchWriter(const QString &path, QByteArray *kept = nullptr)
        : m_path(path), m_fd(scratch::openForWriting(path)), m_kept(kept)
    {
        if (m_kept)
            m_kept->resize(0);
    }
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
        if (m_kept) {
            // Grows by doubling: a chapter is copied a few times at most.
            if (m_kept->capacity() < m_used + size)
                m_kept->reserve(std::max(2 * m_kept->capacity(), m_used + size));
            m_kept->resize(m_used + size);
            return m_kept->data() + m_used;
        }
        if (m_used + size > kWrite)
            flush();
        return m_buffer + m_used;
    }
    void appended(qsizetype size) { m_used += size; }

    // Starts again from the file's start, forgetting what was gathered.
    void rewind()
    {
        m_used = 0;
        if (m_kept)
            m_kept->resize(0);
        m_written = 0;
        if (::lseek(m_fd, 0, SEEK_SET) != 0)
            throw writeFailure(errno);
    }

    // Writes what is gathered, cuts the file to what was written, and closes
    // it. A failing close can be the first report of a write that did not
    // reach the disk, so it fails the staging too.
    void finish()
    {
        if (m_kept)
            m_kept->resize(m_used);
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
        const char *data = m_kept ? m_kept->constData() : m_buffer;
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
    QByteArray *m_kept;
    qint64 m_written = 0;
    qsizetype m_used = 0;
    char m_buffer[kWrite];
};

// Inflates all of `inflater`'s stream into `out` in 4096-byte steps. False
// when it passes the chapter limit.
template <class Inflater>
bool inflateWithinLimit(Inflater &inflater, ScratchWriter &out)
{
    qint64 inflated = 0;
    for (int got; (got = inflater.read(out.room(kStep), kStep)) > 0;) {
        if ((inflated += got) > chapterLimit)
            return false;
        out.appended(got);
    }
    return true;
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

StagedFile StageChapterTo(int n, const QString &file, QByteArray *inflated)
{
    ScratchWriter out(file, inflated);
    const QString name = QStringLiteral("trial%1").arg(n);
    const Entry *entry = bookPackage().find(name, u"rtf");
    if (!entry) {
        out.finish(); // a missing chapter leaves the file empty
        throw ResourceNotFound(name);
    }
    // zlib decides every stream the fast inflater leaves in doubt, and one
    // it takes past the limit, which zlib may find corrupt before that.
    FastInflater fast(entry->bytes);
    if (!inflateWithinLimit(fast, out) || fast.doubtful()) {
        out.rewind();
        ZlibInflater zlib(entry->bytes);
        if (!inflateWithinLimit(zlib, out))
            throw ChapterTooLarge(n, chapterLimit);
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
