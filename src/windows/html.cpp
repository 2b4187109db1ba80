#include "windows/html.h"

#include "app/names.h"
#include "content/staging.h"

#include <QKeySequence>
#include <QTextBrowser>
#include <QUrl>

namespace windows {

Thtmlf *htmlf = nullptr;

Thtmlf::Thtmlf(QWidget *parent)
    : app::SkinnedWindow({.clientSize = {792, 566},
                          .sizeAtShow = {800, 600},
                          .stayOnTop = true,
                          .picture = QStringLiteral("image5"),
                          .scratchName = content::kViewerPictureFile.toString(),
                          .direction = Qt::RightToLeft,
                          .role = app::names::pageViewer},
                         parent)
{
    setObjectName(QStringLiteral("htmlf"));

    WebBrowser1 = new QTextBrowser(this);
    WebBrowser1->setObjectName(QStringLiteral("WebBrowser1"));
    WebBrowser1->setGeometry(47, 66, 706, 481);
    // The view cannot fetch from the network: web addresses go to the desktop's browser.
    WebBrowser1->setOpenExternalLinks(true);
    WebBrowser1->setAccessibleName(app::names::page);

    Label1 = app::addHotSpot(this, QStringLiteral("Label1"), {761, 4, 33, 29}, app::names::close,
                             &Thtmlf::Label1Click, &Thtmlf::Label1MouseMove, &Thtmlf::Label1MouseLeave);
    Label2 = app::addHotSpot(this, QStringLiteral("Label2"), {727, 4, 33, 28}, app::names::minimise,
                             &Thtmlf::Label2Click, &Thtmlf::Label1MouseMove, &Thtmlf::Label1MouseLeave);
    Label3 = app::addHotSpot(this, QStringLiteral("Label3"), {700, 565, 57, 28}, app::names::close,
                             &Thtmlf::Label1Click, &Thtmlf::Label1MouseMove, &Thtmlf::Label1MouseLeave);
    app::setTabOrder({WebBrowser1, Label3, Label2, Label1});
    app::addKey(this, Qt::Key_Escape, [this] { Label1Click(); });
}

void Thtmlf::OpenPage()
{
    content::EnsureScratchFolder();
    // The view may read the file (and what it links to) while it is open; it
    // goes once the viewer has been closed, however the show ends.
    const content::StagedFile page =
        content::StageResource(u"first1", u"htm", content::ScratchFile(content::kViewerPageFile));
    navigate(page.path());
    ShowModal();
}

void Thtmlf::navigate(const QString &path)
{
    WebBrowser1->setSource(QUrl::fromLocalFile(path), QTextDocument::HtmlResource);
}

void Thtmlf::FormShow()
{
    LoadBackground();
}

void Thtmlf::Label1Click()
{
    Close();
}

void Thtmlf::Label2Click()
{
    app::MinimizeApplication();
}

void Thtmlf::Label1MouseMove()
{
    setHandCursor();
}

void Thtmlf::Label1MouseLeave()
{
    setDefaultCursor();
}

} // namespace windows
