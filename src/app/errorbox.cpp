#include "app/errorbox.h"

#include "content/persiantext.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QMessageBox>

namespace app {
namespace {

BoxHook &boxHook()
{
    static BoxHook hook;
    return hook;
}

void showBox(const Box &box)
{
    if (const BoxHook &hook = boxHook()) {
        hook(box);
        return;
    }
    // No parent: the box centres itself on the screen.
    QMessageBox dialog(box.kind == BoxKind::Error ? QMessageBox::Critical : QMessageBox::NoIcon, box.caption,
                       box.text, QMessageBox::Ok);
    dialog.setObjectName(box.kind == BoxKind::Error ? QStringLiteral("ErrorBox")
                                                    : QStringLiteral("MessageBox"));
    // The program's windows stay on top; the box must not end up beneath them.
    dialog.setWindowFlag(Qt::WindowStaysOnTopHint);
    dialog.exec();
}

} // namespace

QString ApplicationTitle()
{
    QString name = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
    if (const qsizetype dot = name.indexOf(u'.'); dot >= 0)
        name.truncate(dot);
    if (name.isEmpty())
        return name;
    return name.left(1) + name.mid(1).toLower();
}

QString ErrorBoxText(const QString &message)
{
    if (!message.isEmpty() && message.back() > u'.')
        return message + u'.';
    return message;
}

void ShowErrorBox(const QString &message)
{
    showBox({BoxKind::Error, ApplicationTitle(), ErrorBoxText(message)});
}

void ShowMessage(const QString &text)
{
    // Shown as the book's language writes it (the program's messages are
    // held in code page 1256's letters).
    showBox({BoxKind::Message, ApplicationTitle(), content::shownText(text)});
}

BoxHook setBoxHook(BoxHook hook)
{
    return std::exchange(boxHook(), std::move(hook));
}

} // namespace app
