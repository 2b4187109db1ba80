#include "windows/html.h"

#include "app/names.h"
#include "app/opener.h"
#include "content/staging.h"
#include "richtext/rtfmarks.h"

#include <QTextBrowser>
#include <QUrl>

namespace windows {

Thtmlf *htmlf = nullptr;

namespace {

// The view of the staged page. It reads the page it was sent to and nothing
// else: a page from a book is not trusted to pull other files into view, so
// images, style sheets and pages it names (file: or relative, in the scratch
// folder or anywhere else) stay unread. Its web links go to the desktop's
// browser; every other link does nothing.
class StagedPageView : public QTextBrowser {
public:
    explicit StagedPageView(QWidget *parent) : QTextBrowser(parent)
    {
        setOpenLinks(false);
        setOpenExternalLinks(false);
        connect(this, &QTextBrowser::anchorClicked, this, &StagedPageView::follow);
    }

    void showPage(const QString &path)
    {
        m_page = QUrl::fromLocalFile(path);
        setSource(m_page, QTextDocument::HtmlResource);
    }

    QVariant loadResource(int type, const QUrl &name) override
    {
        if (type == QTextDocument::HtmlResource && name == m_page)
            return QTextBrowser::loadResource(type, name);
        // An image written into the page itself reads no file; the document
        // decodes it when it is given nothing here.
        if (type == QTextDocument::ImageResource && name.scheme().compare(u"data", Qt::CaseInsensitive) == 0)
            return {};
        // Empty, not nothing: given nothing, the document would read a local
        // file of that name itself.
        return QByteArray();
    }

private:
    void follow(const QUrl &link)
    {
        const QString address = link.toString(QUrl::FullyEncoded);
        if (richtext::rtf::isWebLink(address))
            app::OpenWebSite(address);
        else if (link.hasFragment() && link.adjusted(QUrl::RemoveFragment) == m_page)
            scrollToAnchor(link.fragment());
    }

    QUrl m_page;
};

} // namespace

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

    WebBrowser1 = new StagedPageView(this);
    WebBrowser1->setObjectName(QStringLiteral("WebBrowser1"));
    WebBrowser1->setGeometry(47, 66, 706, 481);
    WebBrowser1->setAccessibleName(app::names::page);

    app::addWindowMarks<Thtmlf>(this,
                                {.close = {{&Thtmlf::Label1, "Label1", {761, 4, 33, 29}},
                                           {&Thtmlf::Label3, "Label3", {700, 565, 57, 28}}},
                                 .minimise = {&Thtmlf::Label2, "Label2", {727, 4, 33, 28}},
                                 .closeClick = &Thtmlf::Label1Click,
                                 .minimiseClick = &Thtmlf::Label2Click,
                                 .mouseMove = &Thtmlf::Label1MouseMove,
                                 .mouseLeave = &Thtmlf::Label1MouseLeave,
                                 .escapeCloses = true});
    app::setTabOrder({WebBrowser1, Label3, Label2, Label1});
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
    static_cast<StagedPageView *>(WebBrowser1)->showPage(path);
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
