#include "app/application.h"

#include "app/errorbox.h"
#include "app/skin.h"
#include "content/bookinfo.h"
#include "content/failure.h"
#include "content/readermark.h"
#include "content/scratch.h"
#include "richtext/bookfont.h"

#include <QDir>
#include <QKeyEvent>
#include <QLibraryInfo>
#include <QRegularExpression>
#include <QSocketNotifier>
#include <QTranslator>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace app {

namespace {
// Kept by the linker although nothing reads it: bookpack looks for it.
[[gnu::used, gnu::section(HAFEZ_READER_MARK_SECTION)]] const char readerMark[] = HAFEZ_READER_MARK;

// A signal handler may do next to nothing, so it writes a byte into a pipe
// and the event loop, seeing it, ends the run.
int signalPipe[2] = {-1, -1};

void onEndingSignal(int)
{
    const int saved = errno;
    const char byte = 0;
    [[maybe_unused]] const ssize_t ignored = ::write(signalPipe[1], &byte, 1);
    errno = saved;
}

// The signals that ask a program to end (a log-out, kill, Ctrl+C in a
// terminal, a closed terminal) end this one the way its own close does, by
// Terminate(): the event loops return, the windows go, and the scratch folder
// is cleared. Without this the default action kills the process on the spot
// and the last chapter staged stays in the scratch folder.
void endRunOnSignals(QObject *owner)
{
    if (::pipe2(signalPipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    auto *notifier = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, owner);
    QObject::connect(notifier, &QSocketNotifier::activated, owner, [] {
        char bytes[16];
        while (::read(signalPipe[0], bytes, sizeof bytes) > 0) { }
        Terminate();
    });
    struct sigaction action { };
    action.sa_handler = onEndingSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int signal : {SIGTERM, SIGINT, SIGHUP})
        ::sigaction(signal, &action, nullptr);
}

// The desktop entry the windows belong to: the book's own identity where its
// metadata declares one (bookpack make --deb installs the book's entry under
// it), else this build's.
QString desktopEntryName()
{
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z][A-Za-z0-9_-]*(\\.[A-Za-z0-9_-]+)+$"));
    // Without a book to ask, the build's: the first staging will say so.
    const content::BookInfo info = content::bookInfoIfAny();
    if (info.declared && plain.match(info.id).hasMatch())
        return info.id;
    return QStringLiteral(HAFEZ_APP_ID);
}

} // namespace

Application::Application(int &argc, char **argv) : QApplication(argc, argv)
{
    setQuitOnLastWindowClosed(false);
    LoadQtTranslation(QLocale::system());
    richtext::bookFontFamily(); // before any window resolves its fonts
    setWindowIcon(programIcon());
    // Lets the desktop match the windows to the installed desktop entry and
    // its icon (the Wayland app id; a window property under X11).
    setDesktopFileName(desktopEntryName());
    endRunOnSignals(this);
}

QIcon programIcon()
{
    // The pictures the desktop entry's icon is installed from, one per size,
    // so that the window system never has to scale one for the task bar.
    QIcon icon;
    const QDir sizes(QStringLiteral(":/icons"));
    for (const QString &file : sizes.entryList({QStringLiteral("*.png")}, QDir::Files))
        icon.addFile(sizes.filePath(file));
    return icon;
}

bool Application::notify(QObject *receiver, QEvent *event)
{
    try {
        // Qt hands a key press on from a control that ignores it to its parent
        // inside QApplication::notify, so this point sees each press once.
        if (event->type() == QEvent::KeyPress && receiver->isWidgetType()) {
            auto *window = qobject_cast<SkinnedWindow *>(static_cast<QWidget *>(receiver)->window());
            if (window && window->traits().keyPreview) {
                const auto *key = static_cast<QKeyEvent *>(event);
                window->previewKey(key->key(), key->modifiers());
            }
        }
        return QApplication::notify(receiver, event);
    } catch (...) {
        ReportException(std::current_exception());
        return false;
    }
}

bool LoadQtTranslation(const QLocale &locale)
{
    static QTranslator *const translator = new QTranslator(qApp);
    QCoreApplication::removeTranslator(translator);
    if (!translator->load(locale, QStringLiteral("qtbase"), QStringLiteral("_"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        return false;
    return QCoreApplication::installTranslator(translator);
}

void ReportException(std::exception_ptr failure) noexcept
{
    QString message;
    try {
        std::rethrow_exception(failure);
    } catch (const content::Failure &f) {
        message = f.message();
    } catch (const std::exception &e) {
        message = QString::fromLocal8Bit(e.what());
    } catch (...) {
        message = QStringLiteral("An unexpected error occurred");
    }
    // The box runs a nested event loop; a failure inside it has nowhere left
    // to go, so it is dropped rather than ending the process.
    try {
        ShowErrorBox(message);
    } catch (...) { }
}

void Terminate()
{
    QCoreApplication::exit(0);
    // Whatever is staged now is no use to anyone: the folder is emptied as
    // the run ends, not left in memory (a later staging, if any, is removed
    // at the process's end all the same).
    content::scratch::endRun();
}

} // namespace app
