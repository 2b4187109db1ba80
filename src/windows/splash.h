#pragma once
// The splash window: it opens and closes every run, and it is the program's
// main window, so closing it or its shutdown timer ends the run.

#include "app/skin.h"

#include <QTimer>

namespace windows {

class Tsplashf : public app::SkinnedWindow {
    Q_OBJECT
public:
    explicit Tsplashf(QWidget *parent = nullptr);

    QTimer *Timer1 = nullptr; // 3000 ms: open the main menu
    QTimer *Timer2 = nullptr; // 1500 ms: end the run after the main menu closed
    // 1 once the main menu has been closed and the program is on its way out.
    quint8 Closing = 0;

    void Timer1Timer();
    void Timer2Timer();
    void Image1Click();

protected:
    void FormShow() override;
    void FormClose() override;
};

extern Tsplashf *splashf;

} // namespace windows
