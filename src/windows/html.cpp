#include "windows/html.h"

namespace windows {

Thtmlf *htmlf = nullptr;

Thtmlf::Thtmlf(QWidget *parent)
    : app::SkinnedWindow({.clientSize = {792, 566},
                          .sizeAtShow = {800, 600},
                          .stayOnTop = true,
                          .picture = QStringLiteral("image5"),
                          .scratchName = QStringLiteral("5.jpg"),
                          .direction = Qt::RightToLeft},
                         parent)
{
    setObjectName(QStringLiteral("htmlf"));
}

void Thtmlf::OpenPage()
{
    ShowModal();
}

} // namespace windows
