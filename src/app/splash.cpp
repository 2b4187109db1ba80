#include "app/splash.h"

#include "app/application.h"
#include "windows/main.h"

namespace app {

Tsplashf *splashf = nullptr;

Tsplashf::Tsplashf(QWidget *parent)
    : SkinnedWindow({.clientSize = {552, 316},
                     .picture = QStringLiteral("image1"),
                     .scratchName = QStringLiteral("1.jpg"),
                     .pictureRect = {0, 0, 550, 315}},
                    parent)
{
    setObjectName(QStringLiteral("splashf"));
    Timer1 = makeTimer(this, "Timer1", 3000, [this] { Timer1Timer(); });
    Timer2 = makeTimer(this, "Timer2", 1500, [this] { Timer2Timer(); });
    connect(Image1, &Picture::clicked, this, &Tsplashf::Image1Click);
}

void Tsplashf::FormShow()
{
    Closing = 0;
    // Before the staging, so that a picture that cannot be staged still lets
    // the run go on to the main menu.
    enable(Timer1);
    LoadBackground();
}

// The whole main-menu part of the run takes place inside this handler.
void Tsplashf::Timer1Timer()
{
    enable(windows::mainf->Timer1);
    windows::mainf->ShowModal();
}

void Tsplashf::Timer2Timer()
{
    disable(Timer2);
    Terminate();
}

void Tsplashf::Image1Click()
{
    if (Closing == 1) {
        Terminate();
        return;
    }
    // Without the main menu's timer the splash stays visible behind it.
    disable(Timer1);
    windows::mainf->ShowModal();
}

// The main window: closing it ends the run.
void Tsplashf::FormClose()
{
    Terminate();
}

} // namespace app
