/*
 * Fills and empties the global window pointers through one pair of templates.
 */
#include "windows/startup.h"

#include "app/application.h"
#include "windows/book.h"
#include "windows/bookmarks.h"
#include "windows/html.h"
#include "windows/main.h"
#include "windows/search.h"
#include "windows/splash.h"
#include "windows/work.h"

#include <utility>

namespace windows {
namespace {

template <class Window>
void create(Window *&instance)
{
    // The pointer is assigned only once the constructor has returned, so a throw that guarded
    // catches leaves it null.
    app::guarded([&instance] { instance = new Window; });
}

template <class Window>
void destroy(Window *&instance)
{
    // The global is null before the destructor starts, so code reached from there cannot pick up a
    // dying window.
    delete std::exchange(instance, nullptr);
}

} // namespace

void CreateWindows()
{
    create(splashf);
    create(Form1);
    create(bookf); // its creation reads the contents through Form1
    create(htmlf);
    create(mainf);
    create(searchf);
    create(bookmarksf);
}

void DestroyWindows()
{
    destroy(bookmarksf);
    destroy(searchf);
    destroy(mainf);
    destroy(htmlf);
    destroy(bookf);
    destroy(Form1);
    destroy(splashf);
}

} // namespace windows
