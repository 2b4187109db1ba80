#pragma once
// The two message boxes of the program: the default error box (critical icon)
// and the simple message box (no icon). Both carry the application title.

#include <QString>
#include <functional>

namespace app {

// The executable's file name up to its first full stop, every character after
// the first in lower case. Read from the running executable, never set in code.
QString ApplicationTitle();

// The error box text: a full stop is appended when the last character sorts
// after the full stop, so "... not found" gets one and "(x)" or "!" do not.
QString ErrorBoxText(const QString &message);

void ShowErrorBox(const QString &message);
void ShowMessage(const QString &text);

// Tests see and dismiss the boxes through this hook instead of a person; with
// no hook the real modal box runs.
enum class BoxKind { Error, Message };
struct Box {
    BoxKind kind;
    QString caption;
    QString text; // as shown, full stop included
};
using BoxHook = std::function<void(const Box &)>;
// Returns the previous hook.
BoxHook setBoxHook(BoxHook hook);

} // namespace app
