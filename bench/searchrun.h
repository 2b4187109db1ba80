#pragma once
// One search through the search window's own handler, with its box seen by a
// hook instead of shown: how many result lines it listed, whether the hit
// table filled (the cut message), and how many chapters it read.

#include "app/errorbox.h"
#include "content/persiantext.h"
#include "windows/search.h"

#include <QListWidget>

namespace bench {

struct SearchRun {
    int lines = 0;
    bool cut = false;
    int read = 0; // all `chapters`, or up to the one where the hit table filled
};

inline SearchRun searchOnce(int chapters)
{
    windows::Tsearchf &window = *windows::searchf;
    QString said;
    app::BoxHook previous = app::setBoxHook([&said](const app::Box &box) { said = box.text; });
    window.Button1Click();
    app::setBoxHook(std::move(previous));
    SearchRun s;
    s.lines = int(window.ListBox1->count());
    // A Persian book shows the message with its own letters and digits.
    s.cut = said == content::shownText(windows::Tsearchf::cutMessage());
    s.read = s.cut ? windows::SearchResults[s.lines].Chapter : chapters;
    return s;
}

} // namespace bench
