// The main block: create the windows, show the splash, run the event loop
// until the run is terminated.

#include "app/application.h"
#include "windows/splash.h"
#include "windows/startup.h"

int main(int argc, char **argv)
{
    app::Application application(argc, argv);
    windows::CreateWindows();
    // The first window created is the main window: the run starts by showing it.
    if (windows::splashf)
        app::guarded([] { windows::splashf->Show(); });
    app::Application::exec();
    windows::DestroyWindows();
    return 0;
}
