#include "app/application.h"

#include "app/errorbox.h"
#include "app/skin.h"
#include "content/failure.h"
#include "content/readermark.h"
#include "richtext/bookfont.h"

#include <QDir>
#include <QKeyEvent>
#include <QLibraryInfo>
#include <QTranslator>

namespace app {

namespace {
// Kept by the linker although nothing reads it: bookpack looks for it.
[[gnu::used, gnu::section(HAFEZ_READER_MARK_SECTION)]] const char readerMark[] = HAFEZ_READER_MARK;
} // namespace

Application::Application(int &argc, char **argv) : QApplication(argc, argv)
{
    setQuitOnLastWindowClosed(false);
    LoadQtTranslation(QLocale::system());
    richtext::bookFontFamily(); // before any window resolves its fonts
    setWindowIcon(programIcon());
    // Lets the desktop match the windows to the installed desktop entry and
    // its icon (the Wayland app id; a window property under X11).
    setDesktopFileName(QStringLiteral(HAFEZ_APP_ID));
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
}

} // namespace app
