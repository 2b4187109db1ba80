#pragma once
// Placeholder until the reader window lands: the class, its instance and its
// declared geometry, so the program builds and starts.

#include "app/skin.h"

namespace windows {

class Tbookf : public app::SkinnedWindow {
    Q_OBJECT
public:
    explicit Tbookf(QWidget *parent = nullptr);
};

extern Tbookf *bookf;

} // namespace windows
