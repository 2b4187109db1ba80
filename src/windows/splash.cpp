#include "windows/splash.h"

#include "app/application.h"
#include "content/staging.h"
#include "windows/main.h"

namespace windows {

Tsplashf *splashf = nullptr;

Tsplashf::Tsplashf(QWidget *parent)
    : app::SkinnedWindow({.clientSize = {552, 316},
                          .picture = QStringLiteral("image1"),
                          .scratchName = content::kSplashPictureFile.toString(),
                          .pictureRect = {0, 0, 550, 315}},
                         parent)
{
    setObjectName(QStringLiteral("splashf"));
    Timer1 = app::makeTimer(this, "Timer1", 3000, [this] { Timer1Timer(); });
    Timer2 = app::makeTimer(this, "Timer2", 1500, [this] { Timer2Timer(); });
    connect(Image1, &app::Picture::clicked, this, &Tsplashf::Image1Click);
}

void Tsplashf::FormShow()
{
    Closing = 0;
    // Before the staging, so that a picture that cannot be staged still lets
    // the run go on to the main menu.
    app::enable(Timer1);
    LoadBackground();
}

// The whole main-menu part of the run takes place inside this handler.
void Tsplashf::Timer1Timer()
{
    app::enable(mainf->Timer1);
    mainf->ShowModal();
}

void Tsplashf::Timer2Timer()
{
    app::disable(Timer2);
    app::Terminate();
}

void Tsplashf::Image1Click()
{
    if (Closing == 1) {
        app::Terminate();
        return;
    }
    // Without the main menu's timer the splash stays visible behind it.
    app::disable(Timer1);
    mainf->ShowModal();
}

// The main window: closing it ends the run.
void Tsplashf::FormClose()
{
    app::Terminate();
}

} // namespace windows
