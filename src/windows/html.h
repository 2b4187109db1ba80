#pragma once
// Placeholder until the page viewer lands: the class, its instance, its entry
// point and its declared geometry, so the program builds and starts.

#include "app/skin.h"

namespace windows {

class Thtmlf : public app::SkinnedWindow {
    Q_OBJECT
public:
    explicit Thtmlf(QWidget *parent = nullptr);

    // The main menu's hidden entry: stage the page, show it modally, delete it.
    void OpenPage();
};

extern Thtmlf *htmlf;

} // namespace windows
