#pragma once
// A real X server for the window benchmarks. What the user waits for ends when
// the pixels are on the screen, which the offscreen platform never has: it
// counts a paint as done before the backing store reaches any server. With no
// display given, the benchmark starts a private Xvfb (no window manager) and
// stops it at exit.

#include <QByteArray>
#include <QFileInfo>
#include <QGuiApplication>
#include <QThread>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

namespace bench {

class PrivateXServer {
public:
    // Starts Xvfb unless QT_QPA_PLATFORM or DISPLAY says where to run; call
    // before the application object is made.
    PrivateXServer()
    {
        if (!qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") || !qEnvironmentVariableIsEmpty("DISPLAY"))
            return;
        // Displays far from the usual ones, tried in turn: Xvfb refuses one
        // whose lock is held, and ends at once.
        for (int tries = 0, display = 300 + int(::getpid() % 500); tries < 20; ++tries, ++display) {
            const QByteArray name = ":" + QByteArray::number(display);
            const QByteArray socket = "/tmp/.X11-unix/X" + QByteArray::number(display);
            if (QFileInfo::exists(QString::fromLatin1(socket)))
                continue;
            const char *argv[] = {"Xvfb",         name.constData(), "-screen", "0",
                                  "1280x1024x24", "-nolisten",      "tcp",     nullptr};
            posix_spawn_file_actions_t quiet;
            posix_spawn_file_actions_init(&quiet);
            posix_spawn_file_actions_addopen(&quiet, 1, "/dev/null", O_WRONLY, 0);
            posix_spawn_file_actions_addopen(&quiet, 2, "/dev/null", O_WRONLY, 0);
            pid_t pid = 0;
            const int rc = posix_spawnp(&pid, "Xvfb", &quiet, nullptr, const_cast<char **>(argv), environ);
            posix_spawn_file_actions_destroy(&quiet);
            if (rc != 0) {
                std::fprintf(stderr, "cannot start Xvfb; set DISPLAY or QT_QPA_PLATFORM\n");
                return;
            }
            for (int wait = 0; wait < 100; ++wait) {
                int status = 0;
                if (::waitpid(pid, &status, WNOHANG) == pid)
                    break; // that display was taken
                if (QFileInfo::exists(QString::fromLatin1(socket))) {
                    m_pid = pid;
                    qputenv("DISPLAY", name);
                    qputenv("QT_QPA_PLATFORM", "xcb");
                    std::printf("started Xvfb on %s\n", name.constData());
                    return;
                }
                QThread::msleep(50);
            }
            ::kill(pid, SIGTERM);
            ::waitpid(pid, nullptr, 0);
        }
        std::fprintf(stderr, "no free display for Xvfb\n");
    }
    ~PrivateXServer()
    {
        if (m_pid > 0) {
            ::kill(m_pid, SIGTERM);
            ::waitpid(m_pid, nullptr, 0);
        }
    }
    PrivateXServer(const PrivateXServer &) = delete;
    PrivateXServer &operator=(const PrivateXServer &) = delete;

private:
    pid_t m_pid = -1;
};

// Waits until the window system has carried out every request sent so far. On
// X this is a round trip: the server answers requests in order, so its reply
// comes after it has put the last painted image into the window's pixels.
inline void syncWithScreen()
{
    QGuiApplication::sync();
}

} // namespace bench
