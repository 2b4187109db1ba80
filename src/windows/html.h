#pragma once
// The page viewer: an HTML page from the book, shown in an embedded view
// inside a skinned window.

#include "app/skin.h"

class QTextBrowser;

namespace windows {

class Thtmlf : public app::SkinnedWindow {
    Q_OBJECT
public:
    explicit Thtmlf(QWidget *parent = nullptr);

    // The main menu's hidden entry: stages "first1" as 1.htm, shows it
    // modally and deletes the file once the viewer has closed. A missing page
    // throws before the window is shown.
    void OpenPage();

    // Shows the staged page and nothing it refers to; its web links open in
    // the desktop's browser (see html.cpp).
    QTextBrowser *WebBrowser1 = nullptr;
    app::HotSpot *Label1 = nullptr;
    app::HotSpot *Label2 = nullptr;
    app::HotSpot *Label3 = nullptr;

    void Label1Click();
    void Label2Click();
    void Label1MouseMove();
    void Label1MouseLeave();

protected:
    void FormShow() override;

private:
    void navigate(const QString &path);
};

extern Thtmlf *htmlf;

} // namespace windows
