#include "scratch.h"

#include "failure.h"

#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <linux/magic.h>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>
#include <vector>

namespace content::scratch {

namespace {

// Removes a folder of ours and what it holds: one this run made with mkdtemp
// (its name was unpredictable and it was 0700 from the start), or a slot
// folder inside the private base, where no one else can write.
void removeOwnFolder(const std::string &path)
{
    std::error_code ignored;
    std::filesystem::remove_all(path, ignored);
}

// The lock a folder made with mkdtemp holds for the run that made it, so that
// a later run can tell one left by a killed run from one in use.
constexpr const char *kRunLock = "run.lock";

// A folder made with mkdtemp is taken before its lock: for so long it has
// none. One without a lock is taken for left behind only once it is older
// than any run needs for the step between the two.
constexpr int kUnlockedAgeSeconds = 60;

// Opens `path` and takes its lock without waiting. -1 when the file cannot be
// opened or another run holds the lock.
int lockWithoutWaiting(const QByteArray &path, bool create)
{
    const int fd = ::open(path.constData(), O_RDWR | O_NOFOLLOW | O_CLOEXEC | (create ? O_CREAT : 0), 0600);
    if (fd < 0)
        return -1;
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0)
        return fd;
    ::close(fd);
    return -1;
}

struct State {
    QString base;
    QString namedBase; // the base as named, before a private one took its place
    QString slotFolder;
    int slot = 0;
    int lockFd = -1;
    std::vector<int> extraLocks;
    std::vector<int> ownLocks; // kRunLock of each folder in ownFolders
    // Folders made with mkdtemp (a private base, a private slot), removed when
    // the run ends, innermost last in the list.
    std::vector<std::string> ownFolders;
    bool baseSettled = false;
    // The folders passed their check at the start of the current operation.
    bool checked = false;

    // What the end of the run does: the slot folder removed with what it
    // holds (the last chapter searched stays there only while the run
    // lasts), then its lock released; own folders removed.
    void reset()
    {
        for (int fd : extraLocks)
            ::close(fd);
        extraLocks.clear();
        if (lockFd >= 0) {
            removeOwnFolder(QFile::encodeName(slotFolder).toStdString());
            ::close(lockFd);
        }
        lockFd = -1;
        for (auto it = ownFolders.rbegin(); it != ownFolders.rend(); ++it)
            removeOwnFolder(*it);
        ownFolders.clear();
        for (int fd : ownLocks)
            ::close(fd);
        ownLocks.clear();
        slotFolder.clear();
        slot = 0;
        baseSettled = false;
        checked = false;
    }
    ~State() { reset(); }
};

State &state()
{
    static State s;
    return s;
}

bool tmpfsFolder(const char *path)
{
    struct stat st { };
    struct statfs fs { };
    return ::lstat(path, &st) == 0 && S_ISDIR(st.st_mode) && ::statfs(path, &fs) == 0
        && fs.f_type == TMPFS_MAGIC;
}

// The base folder to use when no test chose one. XDG_RUNTIME_DIR is the
// user's own private folder and lives in memory; where it is not set, the
// shared memory folder keeps the scratch files off the disk just the same (a
// chapter is written and read back at every search step); /tmp is the last
// resort. The two shared folders are open to everyone, which is why the base
// in them is checked and, if planted, never used (see settleBase).
QString defaultBase()
{
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    struct stat st { };
    if (!runtime.isEmpty() && runtime.startsWith('/') && ::lstat(runtime.constData(), &st) == 0
        && S_ISDIR(st.st_mode) && st.st_uid == ::geteuid())
        return QString::fromLocal8Bit(runtime) + QStringLiteral("/hafez");
    if (tmpfsFolder("/dev/shm"))
        return QStringLiteral("/dev/shm/hafez-%1").arg(::geteuid());
    return QStringLiteral("/tmp/hafez-%1").arg(::geteuid());
}

QString systemReason(int err)
{
    return QString::fromLocal8Bit(std::strerror(err));
}

// Checks that `path` is a private folder of ours. Empty string when it is.
QString privacyProblem(const QString &path)
{
    struct stat st { };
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

// mkdir 0700 if missing. An existing folder of ours that others may enter
// (a umask, a chmod) is closed again; it is opened without following links,
// so the mode change lands on the folder that was checked.
QString makePrivateFolder(const QString &path)
{
    const QByteArray name = QFile::encodeName(path);
    if (::mkdir(name.constData(), 0700) != 0 && errno != EEXIST)
        return systemReason(errno);
    const int fd = ::open(name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd >= 0) {
        struct stat st { };
        if (::fstat(fd, &st) == 0 && st.st_uid == ::geteuid() && (st.st_mode & 077))
            ::fchmod(fd, 0700);
        ::close(fd);
    }
    return privacyProblem(path);
}

// A fresh folder "<prefix>XXXXXX", 0700 and ours from its creation, removed
// at the end of the run, or by a later run when this one is killed (its
// kRunLock held until then). Empty when it cannot be made.
QString makeOwnFolder(const QString &prefix)
{
    QByteArray pattern = QFile::encodeName(prefix) + "XXXXXX";
    if (!::mkdtemp(pattern.data()))
        return {};
    state().ownFolders.push_back(pattern.toStdString());
    if (const int fd = lockWithoutWaiting(pattern + '/' + kRunLock, true); fd >= 0)
        state().ownLocks.push_back(fd);
    return QFile::decodeName(pattern);
}

// Whether a folder "<prefix>XXXXXX" found in `parent` was made by a run
// that has ended without removing it: ours, private, and its run lock free
// (or, lockless, old). Its lock, taken, is released at once: the folder is
// removed next, and a run that ended has no use for it.
bool leftByAnEndedRun(const std::filesystem::directory_entry &entry, const std::string &prefix)
{
    const std::string name = entry.path().filename().string();
    if (name.size() != prefix.size() + 6 || name.compare(0, prefix.size(), prefix) != 0)
        return false;
    struct stat st { };
    const std::string path = entry.path().string();
    if (::lstat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid()
        || (st.st_mode & 077))
        return false;
    const QByteArray lock = QByteArray::fromStdString(path + '/' + kRunLock);
    if (const int fd = lockWithoutWaiting(lock, false); fd >= 0) {
        ::close(fd);
        return true;
    }
    struct stat lockSt { };
    return ::lstat(lock.constData(), &lockSt) != 0 && errno == ENOENT
        && ::time(nullptr) - st.st_mtime > kUnlockedAgeSeconds;
}

// Removes what killed runs left behind in `parent`: folders "<prefix>XXXXXX"
// whose runs have ended.
void removeLeftFolders(const QString &parent, const std::string &prefix)
{
    std::error_code err;
    for (const auto &entry :
         std::filesystem::directory_iterator(QFile::encodeName(parent).toStdString(), err))
        if (leftByAnEndedRun(entry, prefix))
            removeOwnFolder(entry.path().string());
}

// A run that is killed cannot clear up: its slot folder keeps the last
// chapter it staged, and a folder made with mkdtemp stays whole. The next
// run clears whatever such runs left in the base and beside it: slots whose
// locks are free, and folders whose run locks are.
void removeWhatEndedRunsLeft()
{
    State &s = state();
    for (int slot = 1; slot <= kSlots; ++slot) {
        if (slot == s.slot && s.lockFd >= 0)
            continue;
        const QString folder = QStringLiteral("%1/%2").arg(s.base).arg(slot);
        const QByteArray name = QFile::encodeName(folder);
        struct stat st { };
        if (::lstat(name.constData(), &st) != 0 || !S_ISDIR(st.st_mode))
            continue;
        if (const int fd = lockWithoutWaiting(QFile::encodeName(folder + QStringLiteral(".lock")), false);
            fd >= 0) {
            removeOwnFolder(name.toStdString());
            ::close(fd);
        }
    }
    removeLeftFolders(s.base, "private-");
    const QFileInfo base(s.namedBase);
    removeLeftFolders(base.path(), QFile::encodeName(base.fileName() + u'-').toStdString());
}

// The base folder has a predictable name in a folder everyone may write to,
// so another user can make it first, or plant a link there. Such a base is
// never written to or read from: the run takes a fresh private folder beside
// it instead, and says nothing, since nothing is wrong with the program.
void settleBase()
{
    State &s = state();
    if (s.baseSettled)
        return;
    s.baseSettled = true;
    if (s.base.isEmpty())
        s.base = defaultBase();
    s.namedBase = s.base;
    if (makePrivateFolder(s.base).isEmpty())
        return;
    struct stat st { };
    const bool planted = ::lstat(QFile::encodeName(s.base).constData(), &st) == 0
        && (S_ISLNK(st.st_mode) || !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid());
    if (!planted)
        return; // some other problem: staging reports it
    if (const QString own = makeOwnFolder(s.base + u'-'); !own.isEmpty())
        s.base = own;
}

// Locks the first free slot under `base`. Returns {slot, fd}, or {0, -1}.
std::pair<int, int> lockFreeSlot(const QString &base)
{
    for (int slot = 1; slot <= kSlots; ++slot) {
        const QByteArray lockPath = QFile::encodeName(QStringLiteral("%1/%2.lock").arg(base).arg(slot));
        if (const int fd = lockWithoutWaiting(lockPath, true); fd >= 0)
            return {slot, fd};
    }
    return {0, -1};
}

void chooseSlot()
{
    State &s = state();
    if (!s.slotFolder.isEmpty())
        return;
    settleBase();
    // When nothing can be locked because the base is unusable, slot 1 is
    // named so that staging reports the real problem.
    s.slot = 1;
    s.slotFolder = QStringLiteral("%1/1").arg(s.base);
    if (!privacyProblem(s.base).isEmpty())
        return;
    if (const auto [slot, fd] = lockFreeSlot(s.base); slot > 0) {
        s.slot = slot;
        s.slotFolder = QStringLiteral("%1/%2").arg(s.base).arg(slot);
        s.lockFd = fd;
        // The run that had the slot before ended; if it was killed, what it
        // staged is still there.
        removeOwnFolder(QFile::encodeName(s.slotFolder).toStdString());
    } else if (const QString own = makeOwnFolder(s.base + QStringLiteral("/private-")); !own.isEmpty()) {
        // More copies run than there are slots: this one gets a folder of its
        // own rather than sharing a slot with a copy that holds its lock.
        s.slot = kSlots + 1;
        s.slotFolder = own;
    }
    removeWhatEndedRunsLeft();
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
    state().checked = problem.isEmpty();
    if (why)
        *why = problem;
    return problem.isEmpty();
}

int openForWriting(const QString &path)
{
    // The folders are checked once per operation (a search, a print, a show):
    // the operation's EnsureScratchFolder checks them, and a staging with no
    // check before it makes its own. Between the check and the stagings no
    // one else can change them: the base is ours and closed to others.
    if (State &s = state(); !s.checked) {
        if (const QString problem = firstProblem(privacyProblem); !problem.isEmpty())
            throw CannotCreateFile(path, problem);
        s.checked = true;
    }

    // The file is overwritten in place, not replaced: a search stages every
    // chapter into it in turn, and an unlink and a create each time cost the
    // kernel an inode. The writer sets its final length when it is done.
    // Whatever is found at the name must be a regular file of ours with no
    // other name: a link (O_NOFOLLOW), a hard link to a file elsewhere, or
    // anything else planted there is refused, and a planted FIFO cannot hold
    // the open (O_NONBLOCK, which regular files ignore).
    const QByteArray name = QFile::encodeName(path);
    const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600);
    if (fd < 0)
        throw CannotCreateFile(path, errno == ELOOP ? QStringLiteral("It is a link") : systemReason(errno));
    const auto refuse = [&](const QString &why) {
        ::close(fd);
        throw CannotCreateFile(path, why);
    };
    struct stat st { };
    if (::fstat(fd, &st) != 0)
        refuse(systemReason(errno));
    if (!S_ISREG(st.st_mode))
        refuse(QStringLiteral("It is not a regular file"));
    if (st.st_uid != ::geteuid())
        refuse(QStringLiteral("It belongs to another user"));
    if (st.st_nlink != 1)
        refuse(QStringLiteral("It has another name"));
    return fd;
}

void endRun()
{
    State &s = state();
    const QString base = s.baseSettled ? s.namedBase : s.base;
    s.reset();
    s.base = base; // a later use starts afresh in the same place
}

void setBaseForTesting(const QString &base)
{
    State &s = state();
    s.reset();
    s.base = base;
}

int takeExtraSlotForTesting()
{
    settleBase();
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
