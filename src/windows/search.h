#pragma once
// Placeholder until the search window lands: the class, its instance, the
// chosen hit and its declared geometry, so the program builds and starts.

#include "app/skin.h"

namespace windows {

class Tsearchf : public app::SkinnedWindow {
    Q_OBJECT
public:
    explicit Tsearchf(QWidget *parent = nullptr);

    qint32 HitStart = 0;
    qint32 HitLength = 0;
    qint32 HitChapter = 0;
};

extern Tsearchf *searchf;

} // namespace windows
