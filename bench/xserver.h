#pragma once
// A real X server for the window benchmarks. What the user waits for ends when
// the pixels are on the screen, which the offscreen platform never has: it
// counts a paint as done before the backing store reaches any server. With no
// display given, the benchmark starts a private Xvfb (no window manager) and
// stops it at exit.

#include <QByteArray>
#include <QFileInfo>
#include <QGuiApplication>
#include <QRect>
#include <QThread>
#include <QWidget>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xdamage.h>
#undef Bool
#undef None
#undef Status
#undef Unsorted
#undef KeyPress
#undef KeyRelease
#undef FocusIn
#undef FocusOut

#include <atomic>
#include <thread>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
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

// Watches a rectangle of a window on the X server, from a connection and a
// thread of its own, through the DAMAGE extension: the server reports each
// rectangle of the window it draws into, as it draws it, so the time of the
// first report over the rectangle after start() is when the user could see
// the change. Qt's paint event only says where drawing begins; the pixels
// reach the server when the backing store is flushed, which a modal box
// opened right after may delay or not, and a round trip from the program
// cannot say which paint it waited for.
class ScreenChangeWatch {
public:
    explicit ScreenChangeWatch(QWidget *widget) : m_widget(widget)
    {
        m_display = XOpenDisplay(nullptr);
        int error = 0;
        if (m_display && !XDamageQueryExtension(m_display, &m_damageEvent, &error)) {
            XCloseDisplay(m_display);
            m_display = nullptr;
        }
    }
    ~ScreenChangeWatch()
    {
        stop();
        if (m_display) {
            if (m_damage)
                XDamageDestroy(m_display, m_damage);
            XCloseDisplay(m_display);
        }
    }
    ScreenChangeWatch(const ScreenChangeWatch &) = delete;
    ScreenChangeWatch &operator=(const ScreenChangeWatch &) = delete;

    bool works() const { return m_display != nullptr; }

    // Starts watching once what the window had to draw is drawn; the clock
    // starts here.
    void start()
    {
        stop();
        if (!m_display)
            return;
        QGuiApplication::sync();
        const Window window = Window(m_widget->window()->winId());
        if (window != m_window) {
            if (m_damage)
                XDamageDestroy(m_display, m_damage);
            m_window = window;
            m_damage = XDamageCreate(m_display, m_window, XDamageReportRawRectangles);
        }
        m_rect = QRect(m_widget->mapTo(m_widget->window(), QPoint(0, 0)), m_widget->size());
        XSync(m_display, False);
        drain();
        m_changedNs = -1;
        m_running = true;
        m_clock.start();
        m_thread = std::thread([this] {
            while (m_running.load()) {
                pollfd fd{ConnectionNumber(m_display), POLLIN, 0};
                if (XPending(m_display) == 0 && ::poll(&fd, 1, 10) <= 0)
                    continue;
                if (drain()) {
                    m_changedNs = m_clock.nsecsElapsed();
                    return;
                }
            }
        });
    }
    // Runs the application's event loop until the rectangle was drawn into;
    // milliseconds since start(), or -1 after `timeoutMs`.
    double wait(double timeoutMs = 30000)
    {
        QElapsedTimer clock;
        clock.start();
        while (m_changedNs.load() < 0 && clock.elapsed() < timeoutMs)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
        stop();
        const qint64 ns = m_changedNs.load();
        return ns < 0 ? -1 : double(ns) / 1e6;
    }

private:
    // Reads the damage reports waiting; true when one covers the rectangle.
    bool drain()
    {
        bool hit = false;
        while (XPending(m_display) > 0) {
            XEvent event;
            XNextEvent(m_display, &event);
            if (event.type != m_damageEvent + XDamageNotify)
                continue;
            const auto &damage = reinterpret_cast<const XDamageNotifyEvent &>(event);
            const QRect drawn(damage.area.x, damage.area.y, damage.area.width, damage.area.height);
            hit = hit || drawn.intersects(m_rect);
        }
        return hit;
    }
    void stop()
    {
        m_running = false;
        if (m_thread.joinable())
            m_thread.join();
    }

    QWidget *m_widget;
    Display *m_display = nullptr;
    int m_damageEvent = 0;
    Damage m_damage = 0;
    Window m_window = 0;
    QRect m_rect;
    QElapsedTimer m_clock;
    std::atomic<bool> m_running{false};
    std::atomic<qint64> m_changedNs{-1};
    std::thread m_thread;
};

} // namespace bench
