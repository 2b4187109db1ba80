#include "windows/html.h"

#include "app/names.h"
#include "app/opener.h"
#include "content/failure.h"
#include "content/package.h"
#include "content/staging.h"
#include "richtext/pagepicture.h"
#include "richtext/rtfmarks.h"

#include <QFile>
#include <QImage>
#include <QStringDecoder>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextCursor>
#include <QTextDocument>
#include <QUrl>
#include <vector>

namespace windows {

Thtmlf *htmlf = nullptr;

namespace {

// The view of the staged page. It reads the page it was sent to and nothing
// else: a page from a book is not trusted to pull other files into view, so
// images, style sheets and pages it names (absolute, relative, file:, in the
// scratch folder or anywhere else) stay unread, and so does anything that
// could hold the window (a FIFO, a device). Its web links go to the desktop's
// browser; every other link does nothing.
//
// Qt's document reads an image from the disk by its name whenever it is not
// given one (and on a dense screen it looks for an "@2x" file beside that
// name), so the page is built here, away from any layout, and each of its
// pictures renamed to an entry of its own before the view lays it out: the
// view then asks only for names it made, and is always given a picture.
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
        m_pictures.clear();
        m_pixelsLeft = richtext::kPagePixelLimit;
        auto *page = new QTextDocument(this); // resources asked for go to loadResource below
        page->setBaseUrl(m_page);
        QFile file(path);
        // The staged page is a regular file of this run's own (see scratch.cpp).
        if (file.open(QIODevice::ReadOnly)) {
            const QByteArray html = file.readAll();
            page->setHtml(QStringDecoder::decoderForHtml(html).decode(html));
        }
        renamePictures(page);
        setDocument(page); // the one before, a child of the view too, goes with it
    }

    QVariant loadResource(int type, const QUrl &name) override
    {
        if (type != QTextDocument::ImageResource)
            return QByteArray(); // empty, not nothing: given nothing, the document reads a file itself
        // While the page is built: a background the page names.
        if (name.scheme() != kPictureScheme)
            return picture(name);
        const qsizetype n = name.path().toLongLong();
        return n >= 0 && n < qsizetype(m_pictures.size()) ? m_pictures[std::size_t(n)] : blank();
    }

private:
    static constexpr QLatin1StringView kPictureScheme{"page-picture"};

    static QImage blank()
    {
        QImage image(1, 1, QImage::Format_ARGB32);
        image.fill(Qt::transparent);
        return image;
    }

    // The page's own picture, or a blank one of a pixel: never nothing.
    QImage picture(const QUrl &address)
    {
        const QImage image = richtext::decodePagePicture(address, m_pixelsLeft);
        return image.isNull() ? blank() : image;
    }

    void renamePictures(QTextDocument *page)
    {
        struct Found {
            int position, length;
            QTextImageFormat format;
        };
        std::vector<Found> found;
        for (QTextBlock block = page->begin(); block.isValid(); block = block.next())
            for (auto it = block.begin(); !it.atEnd(); ++it)
                if (const QTextFragment f = it.fragment(); f.charFormat().isImageFormat())
                    found.push_back({f.position(), f.length(), f.charFormat().toImageFormat()});
        QTextCursor cursor(page);
        for (Found &f : found) {
            m_pictures.push_back(picture(QUrl(f.format.name())));
            f.format.setName(QStringLiteral("%1:%2").arg(kPictureScheme).arg(m_pictures.size() - 1));
            cursor.setPosition(f.position);
            cursor.setPosition(f.position + f.length, QTextCursor::KeepAnchor);
            cursor.setCharFormat(f.format);
        }
    }

    void follow(const QUrl &link)
    {
        const QString address = link.toString(QUrl::FullyEncoded);
        if (richtext::rtf::isWebLink(address))
            app::OpenWebSite(address);
        else if (link.hasFragment()
                 && (link.adjusted(QUrl::RemoveFragment).isEmpty()
                     || link.adjusted(QUrl::RemoveFragment) == m_page))
            scrollToAnchor(link.fragment());
    }

    QUrl m_page;
    std::vector<QImage> m_pictures; // by the number in their new names
    qint64 m_pixelsLeft = 0;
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
    // Before the window shows: the page is refused as a missing one is.
    if (const content::Entry *page = content::bookPackage().find(u"first1", u"htm");
        page && page->bytes.size() > richtext::kPageLimit)
        throw content::Failure(QStringLiteral("The page first1 is damaged: it is larger than %1 MiB")
                                   .arg(richtext::kPageLimit >> 20));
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
