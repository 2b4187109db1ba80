#include "windows/main.h"

#include "app/names.h"
#include "app/opener.h"
#include "content/bookinfo.h"
#include "content/staging.h"
#include "print/print.h"
#include "windows/book.h"
#include "windows/bookmarks.h"
#include "windows/html.h"
#include "windows/search.h"
#include "windows/splash.h"
#include "windows/work.h"

#include <QCloseEvent>

namespace windows {

Tmainf *mainf = nullptr;

namespace {

const QString kWebSiteA = QStringLiteral(HAFEZ_WEBSITE_A);
const QString kWebSiteB = QStringLiteral(HAFEZ_WEBSITE_B);

// Site button k: the book's own site where its metadata declares sites, the
// build's for a book without metadata (every book made before it had any).
// A book that declares fewer sites has no button painted there, so the
// hot-spot goes too.
content::BookSite site(const content::BookInfo &info, size_t k, const QString &label, const QString &url)
{
    if (!info.declared)
        return {label, url};
    return k < info.sites.size() ? info.sites[k] : content::BookSite{};
}

} // namespace

Tmainf::Tmainf(QWidget *parent)
    : app::SkinnedWindow({.clientSize = {640, 480},
                          .stayOnTop = true,
                          .picture = QStringLiteral("image2"),
                          .scratchName = content::kMenuPictureFile.toString(),
                          .pictureRect = {0, 0, 640, 480},
                          .role = app::names::mainMenu},
                         parent)
{
    setObjectName(QStringLiteral("mainf"));

    Timer1 = app::makeTimer(this, "Timer1", 100, [this] { Timer1Timer(); });

    // The rectangles sit on the buttons painted in the background picture;
    // each name says what its painted button says (the two sites by name, as
    // the picture shows them), and the bare close and minimise marks by what
    // they do.
    Label4 = hotSpot("Label4", {496, 128, 129, 49}, app::names::reader, &Tmainf::mybutton);
    Label5 = hotSpot("Label5", {496, 186, 129, 49}, app::names::search, &Tmainf::ennnnn);
    // None when there is no book to read it from, which its first staging says.
    const content::BookInfo info = content::bookInfoIfAny();
    const content::BookSite siteA = site(info, 0, QStringLiteral("گنجور"), kWebSiteA);
    const content::BookSite siteB = site(info, 1, QStringLiteral("کتابخانهٔ پرسئوس"), kWebSiteB);
    m_siteA = siteA.url;
    m_siteB = siteB.url;
    Label7 = hotSpot("Label7", {496, 248, 129, 49}, siteA.label, &Tmainf::Label7Click, !m_siteA.isEmpty());
    Label1 = hotSpot("Label1", {496, 309, 129, 49}, siteB.label, &Tmainf::Label1Click, !m_siteB.isEmpty());
    Label8 = hotSpot("Label8", {496, 376, 129, 49}, QStringLiteral("چاپ کتاب"), &Tmainf::Button1Click);
    Label6 = hotSpot("Label6", {232, 8, 129, 49}, app::names::page, &Tmainf::Button3Click, false);
    // Escape means nothing here: the menu is not a dialog.
    app::addWindowMarks<Tmainf>(
        this,
        {.close = {{&Tmainf::Label9, "Label9", {604, 5, 33, 25}},
                   {&Tmainf::Label11, "Label11", {553, 443, 73, 25}, QStringLiteral("خروج")}},
         .minimise = {&Tmainf::Label10, "Label10", {570, 6, 33, 25}},
         .closeClick = &Tmainf::Label9Click,
         .minimiseClick = &Tmainf::Label10Click,
         .mouseMove = &Tmainf::Label4MouseMove,
         .mouseLeave = &Tmainf::Label4MouseLeave});
    createReaderEntries(info);
    // The menu's entries from top to bottom, the page's row from the right,
    // its exit, then the title-bar marks.
    app::setTabOrder(
        {Label4, Label5, Label7, Label1, Label8, Label12, Label13, Label14, Label11, Label10, Label9});
}

namespace {
const QString kContinue = QStringLiteral("ادامهٔ خواندن");
const QString kNothingToContinue = QStringLiteral("ادامهٔ خواندن (جایی به یاد نمانده است)");
} // namespace

// Continue reading, the bookmarks and the fal: the row the picture paints
// across the page, with their keys.
void Tmainf::createReaderEntries(const content::BookInfo &info)
{
    Label12 = hotSpot("Label12", {306, 274, 112, 36}, kContinue, &Tmainf::Label12Click);
    Label13 = hotSpot("Label13", {186, 274, 112, 36}, app::names::bookmarks, &Tmainf::Label13Click);
    // The fal is there only for a book that names the poems it is drawn from.
    Label14 = hotSpot("Label14", {66, 274, 112, 36}, QStringLiteral("فال حافظ"), &Tmainf::Label14Click,
                      !info.falChapters.empty());
    app::addKey(this, QKeySequence(Qt::CTRL | Qt::Key_L), [this] { Label12Click(); });
    app::addKey(this, QKeySequence(Qt::CTRL | Qt::Key_B), [this] { Label13Click(); });
    app::addKey(this, QKeySequence(Qt::CTRL | Qt::Key_J), [this] { Label14Click(); });
}

void Tmainf::updateContinueName()
{
    Label12->setAccessibleName(bookf && bookf->remembered() ? kContinue : kNothingToContinue);
}

void Tmainf::showReader()
{
    bookf->ShowModal();
    updateContinueName();
}

void Tmainf::Label12Click()
{
    if (bookf && bookf->continueReading())
        showReader();
}

void Tmainf::Label13Click()
{
    if (!bookmarksf || !bookf)
        return;
    const std::optional<content::PassageKey> key = bookmarksf->choose();
    if (key && bookf->openPassage(*key))
        showReader();
}

void Tmainf::Label14Click()
{
    if (bookf && bookf->openFal())
        showReader();
}

app::HotSpot *Tmainf::hotSpot(const char *name, const QRect &rect, const QString &accessibleName,
                              void (Tmainf::*click)(), bool visible)
{
    // Every entry of the menu gives the same hover feedback.
    return app::addHotSpot(this, QString::fromLatin1(name), rect, accessibleName, click,
                           &Tmainf::Label4MouseMove, &Tmainf::Label4MouseLeave, visible);
}

void Tmainf::FormShow()
{
    updateContinueName();
    LoadBackground();
    if (Form1)
        Form1->LoadContents(content::ScratchFile(content::kMenuContentsFile));
}

// Whatever closed the window: the splash comes back and ends the run.
void Tmainf::FormClose()
{
    splashf->Show();
    splashf->Closing = 1;
    app::enable(splashf->Timer2);
}

void Tmainf::Timer1Timer()
{
    splashf->hide();
    app::disable(splashf->Timer1);
    app::disable(Timer1);
}

void Tmainf::mybutton()
{
    if (bookf)
        showReader();
}

void Tmainf::ennnnn()
{
    if (searchf)
        searchf->ShowModal();
}

void Tmainf::Label7Click()
{
    app::OpenWebSite(m_siteA);
}

void Tmainf::Label1Click()
{
    app::OpenWebSite(m_siteB);
}

void Tmainf::Button1Click()
{
    content::EnsureScratchFolder();
    const int chapters = Form1 ? Form1->ContentsStore.lineCount() : 0;
    if (chapters == 0)
        return;
    print::PrintBook(*Form1->PrintDocument, chapters);
}

void Tmainf::Label9Click()
{
    closeWhenNotPrinting();
}

// The menu is the window a whole-book print runs in, and it takes clicks while
// the print dispatches events: a close asked for then waits until the print
// has returned, and the run then ends the usual way.
void Tmainf::closeWhenNotPrinting()
{
    if (m_closeWaiting)
        return;
    m_closeWaiting = true;
    print::whenNotPrinting([this] {
        m_closeWaiting = false;
        splashf->Closing = 1;
        Close();
    });
}

void Tmainf::closeEvent(QCloseEvent *event)
{
    // The system's close waits for the print as the close hot-spots do.
    if (print::printing()) {
        event->ignore();
        closeWhenNotPrinting();
        return;
    }
    SkinnedWindow::closeEvent(event);
}

void Tmainf::Label10Click()
{
    app::MinimizeApplication();
}

void Tmainf::Button3Click()
{
    if (htmlf)
        htmlf->OpenPage();
}

void Tmainf::Label4MouseMove()
{
    setHandCursor();
}

void Tmainf::Label4MouseLeave()
{
    setDefaultCursor();
}

} // namespace windows
