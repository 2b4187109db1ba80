#include "app/opener.h"

#include "app/errorbox.h"
#include "content/failure.h"
#include "richtext/rtfmarks.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSocketNotifier>
#include <QTimer>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

namespace app {
namespace {

// An opener that hands the address on returns at once; one that runs the
// browser itself (xdg-open without a desktop of its own) lives as long as the
// browser. Still running after this long, it found a browser: how it ends
// later is the browser's business, not a failure to open the address.
constexpr int handedOnMs = 5000;

const QString notOpened = QStringLiteral("نشانی در مرورگر باز نشد.");

// The opener's own exit statuses, as its manual lists them.
QString exitReason(int status)
{
    switch (status) {
    case 1:
        return QStringLiteral("it refused its command line");
    case 2:
        return QStringLiteral("it found no such address");
    case 3:
        return QStringLiteral("no program to open web addresses was found");
    case 4:
        return QStringLiteral("the browser failed to open it");
    default:
        return QStringLiteral("it failed");
    }
}

// Waits for one started opener without blocking the window and without
// owning it: unlike QProcess, ending the run never kills a browser the opener
// is still running. The opener is reaped when it ends, so no zombie stays.
class OpenerWatch final : public QObject {
public:
    OpenerWatch(pid_t pid, const QString &url) : QObject(QCoreApplication::instance()), m_pid(pid), m_url(url)
    {
        m_started.start();
        m_pidfd = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
        if (m_pidfd >= 0) {
            auto *notifier = new QSocketNotifier(m_pidfd, QSocketNotifier::Read, this);
            connect(notifier, &QSocketNotifier::activated, this, [this, notifier] {
                notifier->setEnabled(false);
                check();
            });
        } else {
            // A kernel without process descriptors: look now and then.
            auto *poll = new QTimer(this);
            connect(poll, &QTimer::timeout, this, &OpenerWatch::check);
            poll->start(200);
        }
    }
    ~OpenerWatch() override
    {
        if (m_pidfd >= 0)
            ::close(m_pidfd);
    }

private:
    void check()
    {
        // The error box runs an event loop of its own, in which the poll
        // goes on until the watch is deleted.
        if (m_ended)
            return;
        int status = 0;
        pid_t ended;
        do
            ended = ::waitpid(m_pid, &status, WNOHANG);
        while (ended < 0 && errno == EINTR);
        if (ended == 0)
            return;
        m_ended = true;
        QString reason;
        if (ended == m_pid && m_started.elapsed() < handedOnMs) {
            if (WIFEXITED(status) && WEXITSTATUS(status) != 0)
                reason = QStringLiteral("%1 (exit status %2)")
                             .arg(exitReason(WEXITSTATUS(status)))
                             .arg(WEXITSTATUS(status));
            else if (WIFSIGNALED(status))
                reason = QStringLiteral("it was ended by signal %1").arg(WTERMSIG(status));
        }
        const QString url = m_url;
        deleteLater();
        if (!reason.isEmpty())
            ShowErrorBox(notOpened + QStringLiteral("\nxdg-open could not open %1: %2").arg(url, reason));
    }

    pid_t m_pid;
    QString m_url;
    int m_pidfd = -1;
    bool m_ended = false;
    QElapsedTimer m_started;
};

} // namespace

void OpenWebSite(const QString &url)
{
    if (!richtext::rtf::isWebLink(url))
        return;
    const QByteArray program = QByteArrayLiteral("xdg-open");
    const QByteArray address = url.toUtf8();
    char *argv[] = {const_cast<char *>(program.constData()), const_cast<char *>(address.constData()),
                    nullptr};

    // The opener starts as its own session with default signal handling and
    // no blocked sigs, as a program started from the desktop would.
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    sigset_t sigs;
    sigemptyset(&sigs);
    posix_spawnattr_setsigmask(&attr, &sigs);
    sigfillset(&sigs);
    sigdelset(&sigs, SIGKILL);
    sigdelset(&sigs, SIGSTOP);
    posix_spawnattr_setsigdefault(&attr, &sigs);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSID);
    // A starter that left SIGCHLD ignored would have the kernel reap the
    // opener as it ends, and its exit status with it: this program has no
    // other children, so the default costs nothing.
    struct sigaction child = {};
    if (::sigaction(SIGCHLD, nullptr, &child) == 0 && child.sa_handler == SIG_IGN)
        ::signal(SIGCHLD, SIG_DFL);
    pid_t pid = 0;
    const int error = posix_spawnp(&pid, argv[0], nullptr, &attr, argv, environ);
    posix_spawnattr_destroy(&attr);
    // Without an opener (the package only recommends xdg-utils) a button that
    // does nothing would leave the user guessing.
    if (error != 0)
        throw content::Failure(notOpened
                               + QStringLiteral("\nCannot start xdg-open for %1: %2")
                                     .arg(url, QString::fromLocal8Bit(std::strerror(error))));
    new OpenerWatch(pid, url);
}

} // namespace app
