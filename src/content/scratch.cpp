#include "scratch.h"

#include "failure.h"

#include <QFile>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace content::scratch {

namespace {

struct State {
    QString base;
    QString slotFolder;
    int slot = 0;
    int lockFd = -1;
    std::vector<int> extraLocks;
};

State &state()
{
    static State s;
    return s;
}

QString defaultBase()
{
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    struct stat st {};
    if (!runtime.isEmpty() && runtime.startsWith('/') && ::lstat(runtime.constData(), &st) == 0
        && S_ISDIR(st.st_mode) && st.st_uid == ::geteuid())
        return QString::fromLocal8Bit(runtime) + QStringLiteral("/hafez");
    return QStringLiteral("/tmp/hafez-%1").arg(::geteuid());
}

QString systemReason(int err)
{
    return QString::fromLocal8Bit(std::strerror(err));
}

// Checks that `path` is a private folder of ours. Empty string when it is.
QString privacyProblem(const QString &path)
{
    struct stat st {};
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
        return systemReason(errno);
    if (S_ISLNK(st.st_mode))
        return QStringLiteral("%1 is a link, not a folder").arg(path);
    if (!S_ISDIR(st.st_mode))
        return QStringLiteral("%1 is not a folder").arg(path);
    if (st.st_uid != ::geteuid())
        return QStringLiteral("%1 belongs to another user").arg(path);
    if (st.st_mode & 077)
        return QStringLiteral("%1 is open to other users").arg(path);
    return {};
}

// mkdir 0700 if missing; an existing folder is fine as long as it is private.
QString makePrivateFolder(const QString &path)
{
    if (::mkdir(QFile::encodeName(path).constData(), 0700) != 0 && errno != EEXIST)
        return systemReason(errno);
    return privacyProblem(path);
}

// Locks the first free slot under `base`. Returns {slot, fd}, or {0, -1}.
std::pair<int, int> lockFreeSlot(const QString &base)
{
    for (int slot = 1; slot <= kSlots; ++slot) {
        const QByteArray lockPath = QFile::encodeName(QStringLiteral("%1/%2.lock").arg(base).arg(slot));
        const int fd = ::open(lockPath.constData(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0)
            continue;
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0)
            return {slot, fd};
        ::close(fd);
    }
    return {0, -1};
}

void chooseSlot()
{
    State &s = state();
    if (!s.slotFolder.isEmpty())
        return;
    if (s.base.isEmpty())
        s.base = defaultBase();
    int slot = 1;  // when nothing can be locked, staging reports the real problem
    if (makePrivateFolder(s.base).isEmpty()) {
        const auto [free, fd] = lockFreeSlot(s.base);
        if (free > 0) {
            slot = free;
            s.lockFd = fd;
        }
    }
    s.slot = slot;
    s.slotFolder = QStringLiteral("%1/%2").arg(s.base).arg(slot);
}

// The first problem `check` finds with the base folder, then the slot folder.
QString firstProblem(QString (*check)(const QString &))
{
    chooseSlot();
    const QString problem = check(state().base);
    return problem.isEmpty() ? check(state().slotFolder) : problem;
}

} // namespace

QString folderPath()
{
    chooseSlot();
    return state().slotFolder;
}

int slotNumber()
{
    chooseSlot();
    return state().slot;
}

bool ensureFolder(QString *why)
{
    const QString problem = firstProblem(makePrivateFolder);
    if (why)
        *why = problem;
    return problem.isEmpty();
}

int openForWriting(const QString &path)
{
    if (const QString problem = firstProblem(privacyProblem); !problem.isEmpty())
        throw CannotCreateFile(path, problem);

    // Replace the file rather than truncate it in place: ext4 flushes a file
    // that was truncated and rewritten when it is closed, which would make every
    // staging wait for the disk. Whatever is found at the name must be a
    // regular file of ours; a link or anything else planted there is refused.
    const QByteArray name = QFile::encodeName(path);
    struct stat st {};
    if (::lstat(name.constData(), &st) == 0) {
        if (S_ISLNK(st.st_mode))
            throw CannotCreateFile(path, QStringLiteral("It is a link"));
        if (!S_ISREG(st.st_mode))
            throw CannotCreateFile(path, QStringLiteral("It is not a regular file"));
        if (::unlink(name.constData()) != 0 && errno != ENOENT)
            throw CannotCreateFile(path, systemReason(errno));
    }
    const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        throw CannotCreateFile(path, systemReason(errno));
    return fd;
}

void setBaseForTesting(const QString &base)
{
    State &s = state();
    releaseExtraSlotsForTesting();
    if (s.lockFd >= 0)
        ::close(s.lockFd);
    s = State{};
    s.base = base;
}

int takeExtraSlotForTesting()
{
    chooseSlot();
    const auto [slot, fd] = lockFreeSlot(state().base);
    if (fd >= 0)
        state().extraLocks.push_back(fd);
    return slot;
}

void releaseExtraSlotsForTesting()
{
    for (int fd : state().extraLocks)
        ::close(fd);
    state().extraLocks.clear();
}

} // namespace content::scratch
