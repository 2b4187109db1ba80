#include "windows/book.h"

namespace windows {

Tbookf *bookf = nullptr;

Tbookf::Tbookf(QWidget *parent)
    : app::SkinnedWindow({.clientSize = {792, 578},
                          .sizeAtShow = {800, 600},
                          .stayOnTop = true,
                          .keyPreview = true,
                          .picture = QStringLiteral("image4"),
                          .scratchName = QStringLiteral("4.jpg"),
                          .pictureRect = {0, 0, 800, 600}},
                         parent)
{
    setObjectName(QStringLiteral("bookf"));
}

} // namespace windows
