#include "app/opener.h"

#include "content/failure.h"
#include "richtext/rtfmarks.h"

#include <QProcess>

namespace app {

void OpenWebSite(const QString &url)
{
    if (!richtext::rtf::isWebLink(url))
        return;
    QProcess opener;
    opener.setProgram(QStringLiteral("xdg-open"));
    opener.setArguments({url});
    // Without an opener (the package only recommends xdg-utils) a button that
    // does nothing would leave the user guessing.
    if (!opener.startDetached())
        throw content::Failure(QStringLiteral("نشانی در مرورگر باز نشد.\nCannot start xdg-open for %1: %2")
                                   .arg(url, opener.errorString()));
}

} // namespace app
