#include "content/statefiles.h"

#include "content/bookinfo.h"
#include "content/failure.h"
#include "content/package.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace content::state {

namespace {

// A folder name made from outside text must stay one plain name: no
// separator, no "..", nothing hidden.
bool plainName(const QString &name)
{
    if (name.isEmpty() || name.size() > 128 || name.front() == u'.')
        return false;
    for (QChar c : name) {
        const char16_t u = c.unicode();
        const bool ok = (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u == '.'
            || u == '-' || u == '_';
        if (!ok)
            return false;
    }
    return true;
}

QString xdgBase(const char *variable, const char *fallback)
{
    // The XDG rule: a relative path in the variable is invalid and ignored.
    const QString value = qEnvironmentVariable(variable);
    if (!value.isEmpty() && QDir::isAbsolutePath(value))
        return QDir::cleanPath(value);
    return QDir::cleanPath(QDir::homePath() + u'/' + QString::fromLatin1(fallback));
}

QString runningBookIdentity()
{
    // A book without a declared identity is named by a hash of all its
    // bytes, too much to redo at every save.
    static int generation = -1;
    static QString identity;
    if (generation != bookPackageGeneration()) {
        identity = bookIdentity(bookPackage(), bookInfo());
        generation = bookPackageGeneration();
    }
    return identity;
}

} // namespace

void makeFolders(const QString &folder)
{
    const QString clean = QDir::cleanPath(folder);
    qsizetype from = 1;
    while (from <= clean.size()) {
        qsizetype slash = clean.indexOf(u'/', from);
        if (slash < 0)
            slash = clean.size();
        const QByteArray part = QFile::encodeName(clean.left(slash));
        if (::mkdir(part.constData(), 0700) != 0 && errno != EEXIST)
            throw CannotCreateFile(clean.left(slash), QString::fromLocal8Bit(std::strerror(errno)));
        from = slash + 1;
    }
}

QString applicationId()
{
    return QStringLiteral(HAFEZ_APP_ID);
}

QString bookIdentity(const Package &package, const BookInfo &info)
{
    if (info.declared && plainName(info.id))
        return info.id;
    // The resources themselves, each framed by its size, so that no two
    // different packages can hash alike by moving bytes between entries.
    QCryptographicHash hash(QCryptographicHash::Sha256);
    for (const Entry &entry : package.entries()) {
        for (QByteArrayView part : {QByteArrayView(entry.type), QByteArrayView(entry.name), entry.bytes}) {
            const QByteArray size = QByteArray::number(part.size()) + ':';
            hash.addData(size);
            hash.addData(part);
        }
    }
    return QStringLiteral("book-") + QString::fromLatin1(hash.result().toHex().left(32));
}

QString bookFolder(const QString &base, const QString &identity)
{
    return base + u'/' + applicationId() + u'/' + identity;
}

QString stateFolder()
{
    return bookFolder(xdgBase("XDG_STATE_HOME", ".local/state"), runningBookIdentity());
}

QString dataFolder()
{
    return bookFolder(xdgBase("XDG_DATA_HOME", ".local/share"), runningBookIdentity());
}

std::optional<QByteArray> readSmallFile(const QString &path, qint64 cap)
{
    // O_NOFOLLOW: a link planted at the name is refused, not read through;
    // O_NONBLOCK: a FIFO there cannot hold the start.
    const int fd =
        ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0)
        return std::nullopt;
    std::optional<QByteArray> out;
    struct stat st { };
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size <= cap) {
        // One byte more than the cap: a file grown past it since the stat
        // is seen, and refused, without reading it all.
        QByteArray bytes(qsizetype(cap) + 1, Qt::Uninitialized);
        qsizetype got = 0;
        bool ok = true;
        while (got < bytes.size()) {
            const ssize_t n = ::read(fd, bytes.data() + got, size_t(bytes.size() - got));
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0) {
                ok = n == 0;
                break;
            }
            got += n;
        }
        if (ok && got <= cap) {
            bytes.resize(got);
            out = std::move(bytes);
        }
    }
    ::close(fd);
    return out;
}

void replaceFile(const QString &path, const QByteArray &bytes)
{
    makeFolders(QFileInfo(path).absolutePath());
    // QSaveFile writes through a link to its target; a link planted at the
    // name must not redirect the write, so the link itself goes.
    struct stat st { };
    const QByteArray name = QFile::encodeName(path);
    if (::lstat(name.constData(), &st) == 0 && S_ISLNK(st.st_mode) && ::unlink(name.constData()) != 0)
        throw CannotCreateFile(path, QString::fromLocal8Bit(std::strerror(errno)));
    QSaveFile file(path);
    // Only a fresh file renamed over the old name: never written in place,
    // where a second copy could read half of it.
    file.setDirectWriteFallback(false);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw CannotCreateFile(path, file.errorString());
}

} // namespace content::state
