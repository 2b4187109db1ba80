#include "windows/search.h"

namespace windows {

Tsearchf *searchf = nullptr;

Tsearchf::Tsearchf(QWidget *parent)
    : app::SkinnedWindow({.clientSize = {640, 251},
                          .stayOnTop = true,
                          .keyPreview = true,
                          .picture = QStringLiteral("image3"),
                          .scratchName = QStringLiteral("3.jpg")},
                         parent)
{
    setObjectName(QStringLiteral("searchf"));
}

} // namespace windows
