#include "app/startup.h"

#include "app/application.h"
#include "app/splash.h"
#include "content/work.h"
#include "windows/book.h"
#include "windows/html.h"
#include "windows/main.h"
#include "windows/search.h"

namespace app {
namespace {

template <class Window>
void create(Window *&instance)
{
    guarded([&instance] { instance = new Window; });
}

template <class Window>
void destroy(Window *&instance)
{
    delete std::exchange(instance, nullptr);
}

} // namespace

void CreateWindows()
{
    create(splashf);
    create(content::Form1);
    create(windows::bookf);  // its creation reads the contents through Form1
    create(windows::htmlf);
    create(windows::mainf);
    create(windows::searchf);
}

void DestroyWindows()
{
    destroy(windows::searchf);
    destroy(windows::mainf);
    destroy(windows::htmlf);
    destroy(windows::bookf);
    destroy(content::Form1);
    destroy(splashf);
}

int Run(int &argc, char **argv)
{
    Application application(argc, argv);
    CreateWindows();
    // The first window created is the main window: the run starts by showing it.
    if (splashf)
        guarded([] { splashf->Show(); });
    Application::exec();
    DestroyWindows();
    return 0;
}

} // namespace app
