#pragma once
// The application object and the error boundary around every event handler.

#include <QApplication>
#include <QIcon>
#include <QLocale>
#include <exception>
#include <utility>

namespace app {

// The error boundary is the guard around each handler (guarded() below): every
// handler Qt calls runs inside one, so a failure is shown in the error box and
// the run goes on without an exception ever unwinding through Qt's frames,
// which Qt does not support. notify() catches as well, only as the last line
// for anything that escaped a guard. It also hands key presses bound for a
// skinned window that previews keys to its FormKeyDown first.
//
// Quitting is explicit (the splash window ends the run), so closing or hiding
// the last visible window does not.
class Application : public QApplication {
    Q_OBJECT
public:
    Application(int &argc, char **argv);
    bool notify(QObject *receiver, QEvent *event) override;
};

// The program's icon at every size it is drawn in; the application object sets
// it as every window's icon.
QIcon programIcon();

// Qt's own texts (standard buttons, the line edits' menus, Qt's dialogs) in
// the language of `locale`, in place of any loaded before. The program's own
// texts are not translated. False, and Qt's English, when Qt has no
// translation for it. The application object loads the system's at start.
bool LoadQtTranslation(const QLocale &locale);

// Shows the exception in the error box: content::Failure by its message, any
// other std::exception by what(), anything else by a generic message.
void ReportException(std::exception_ptr failure) noexcept;

// Runs `handler`; a failure is reported and swallowed. True when it completed.
// Use it around every handler that Qt calls, so that an exception never
// unwinds through Qt's frames.
template <class Handler>
bool guarded(Handler &&handler) noexcept
{
    try {
        std::forward<Handler>(handler)();
        return true;
    } catch (...) {
        ReportException(std::current_exception());
        return false;
    }
}

// Ends the run: every event loop, the nested ones of modal windows included,
// returns, and the main block halts.
void Terminate();

} // namespace app
