#pragma once
// Handing a web address to the desktop.

#include <QString>

namespace app {

// Opens `url` with the desktop's standard opener, started as its own session
// with the address as its one argument (no shell). Only web addresses are
// handed on (richtext::rtf::isWebLink): a chapter's links are untrusted.
// Throws content::Failure with the reason when the opener cannot be started;
// an opener that starts and then fails soon after (no browser found) is shown
// in the error box when it ends, without the caller waiting for it.
void OpenWebSite(const QString &url);

} // namespace app
