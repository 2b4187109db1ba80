#include "app/opener.h"

#include "richtext/rtfmarks.h"

#include <QProcess>

namespace app {

void OpenWebSite(const QString &url)
{
    if (!richtext::rtf::isWebLink(url))
        return;
    QProcess::startDetached(QStringLiteral("xdg-open"), {url});
}

} // namespace app
