/*
 * Lists the reader's stored bookmarks and hands the one picked back to whoever opened the window.
 * Showing it runs fill, which loads the marks from the store, looks up each couplet in its chapter
 * through a hidden text view and builds one list line per mark. The rows, m_bookmarks and m_found
 * share one index, so they must be rebuilt together, as fill does. Opening a line stores its key
 * in m_chosen and closes the window; choose then returns that key. Removing a line deletes the
 * mark from the store and fills the list again.
 */
#include "windows/bookmarks.h"

#include "app/application.h"
#include "app/controls.h"
#include "app/errorbox.h"
#include "app/names.h"
#include "app/places.h"
#include "content/failure.h"
#include "content/persiantext.h"
#include "content/staging.h"
#include "content/statefiles.h"
#include "richtext/richedit.h"
#include "windows/work.h"

#include <QLabel>
#include <QListWidget>

namespace windows {

// Null until a window is assigned; the reader's Ctrl+B does nothing while it is.
Tbookmarksf *bookmarksf = nullptr;

// Reads no bookmarks here: the list is filled in FormShow, so marks set in the reader after
// construction still appear.
Tbookmarksf::Tbookmarksf(QWidget *parent)
    : app::SkinnedWindow({.clientSize = {560, 400},
                          .stayOnTop = true,
                          .keyPreview = true,
                          .picture = QStringLiteral("image6"),
                          .scratchName = content::kBookmarksPictureFile.toString(),
                          .pictureRect = {0, 0, 560, 400},
                          .role = app::names::bookmarks},
                         parent)
{
    setObjectName(QStringLiteral("bookmarksf"));
    createControls();
}

QString Tbookmarksf::emptyLine()
{
    return QStringLiteral("هنوز نشانه‌ای نگذاشته‌اید.");
}

QString Tbookmarksf::notFoundMark()
{
    return QStringLiteral("(این بیت دیگر در غزل یافت نمی‌شود)");
}

void Tbookmarksf::createControls()
{
    ListBox1 = new QListWidget(this);
    ListBox1->setObjectName(QStringLiteral("ListBox1"));
    ListBox1->setGeometry(24, 56, 512, 278);
    ListBox1->setLayoutDirection(Qt::RightToLeft);
    ListBox1->setFrameShape(QFrame::NoFrame);
    ListBox1->setFont(app::bodyFont());
    ListBox1->setSelectionMode(QAbstractItemView::SingleSelection);
    // A line too long for the list is cut at its end, not scrolled sideways.
    ListBox1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    ListBox1->setTextElideMode(Qt::ElideRight); // the end of the words
    app::setItemHeight(ListBox1, 24);
    app::paintPaper(ListBox1);
    ListBox1->setAccessibleName(app::names::bookmarks);

    // Over the empty list, so an empty window is not taken for a broken one;
    // clicks go through to the list.
    Label6 = new QLabel(emptyLine(), this);
    Label6->setObjectName(QStringLiteral("Label6"));
    Label6->setGeometry(ListBox1->geometry());
    Label6->setAlignment(Qt::AlignCenter);
    Label6->setFont(app::bodyFont());
    Label6->setAttribute(Qt::WA_TransparentForMouseEvents);
    // Hidden until showWhetherEmpty, at the end of fill, knows whether there are entries.
    Label6->setVisible(false);

    RichEdit1 = new richtext::RichEdit(this);
    RichEdit1->setObjectName(QStringLiteral("RichEdit1"));
    RichEdit1->setGeometry(0, 0, 10, 10);
    RichEdit1->setVisible(false);

    // The rectangles sit on the buttons the picture paints.
    Label4 = app::addHotSpot(this, QStringLiteral("Label4"), {410, 352, 112, 36}, QStringLiteral("گشودن"),
                             &Tbookmarksf::openSelected, &Tbookmarksf::LabelMouseMove,
                             &Tbookmarksf::LabelMouseLeave);
    Label5 = app::addHotSpot(this, QStringLiteral("Label5"), {290, 352, 112, 36}, QStringLiteral("پاک کردن"),
                             &Tbookmarksf::removeSelected, &Tbookmarksf::LabelMouseMove,
                             &Tbookmarksf::LabelMouseLeave);
    app::addWindowMarks<Tbookmarksf>(this,
                                     {.close = {{&Tbookmarksf::Label3, "Label3", {38, 356, 80, 28}},
                                                {&Tbookmarksf::Label1, "Label1", {522, 5, 33, 25}}},
                                      .minimise = {&Tbookmarksf::Label2, "Label2", {488, 5, 33, 25}},
                                      .closeClick = &Tbookmarksf::Label1Click,
                                      .minimiseClick = &Tbookmarksf::Label2Click,
                                      .mouseMove = &Tbookmarksf::LabelMouseMove,
                                      .mouseLeave = &Tbookmarksf::LabelMouseLeave,
                                      .escapeCloses = true});
    app::setTabOrder({ListBox1, Label4, Label5, Label3, Label2, Label1});

    connect(ListBox1, &QListWidget::itemDoubleClicked, this,
            [this] { app::guarded([this] { openSelected(); }); });
    app::addKey(this, Qt::Key_Delete, [this] { removeSelected(); });
}

// Clears the last choice, runs the window modally and takes what openSelected left in m_chosen.
// Closing by any other way leaves it empty, so the caller gets nullopt. The exchange also empties
// the member, so no key outlives the call.
std::optional<content::PassageKey> Tbookmarksf::choose()
{
    m_chosen.reset();
    ShowModal();
    return std::exchange(m_chosen, std::nullopt);
}

void Tbookmarksf::FormShow()
{
    // The list before the background: a missing picture must not leave the
    // window without its bookmarks.
    fill();
    ListBox1->setFocus();
    LoadBackground();
}

// Each mark starts with the words stored with it, and these are replaced by words from the chapter
// only when its couplet is found. A chapter number beyond the contents is not loaded: with 10
// contents lines, a mark in chapter 12 shows the number 12 in Persian digits, its stored words and
// the not-found note.
void Tbookmarksf::fill()
{
    ListBox1->clear();
    m_bookmarks = content::BookmarkStore(content::state::dataFolder()).load();
    m_found.assign(m_bookmarks.size(), false);
    // Without the main form there are no contents lines, so every mark with a chapter above 0
    // takes the not-found path.
    const int chapters = Form1 ? Form1->ContentsStore.lineCount() : 0;
    // The headings as the reader's contents list shows them.
    const bool persian = content::persianBook();
    // The chapter RichEdit1 now holds, 0 for none. It is set only after a load succeeds, and a
    // failure puts it back to 0, so the next mark loads its chapter afresh instead of being looked
    // up in a leftover document.
    int loaded = 0;
    for (std::size_t i = 0; i < m_bookmarks.size(); ++i) {
        const content::Bookmark &bookmark = m_bookmarks[i];
        const int chapter = bookmark.at.chapter;
        QString words = bookmark.words;
        if (chapter <= chapters) {
            try {
                // In book order: each chapter is staged once for all its marks.
                if (chapter != loaded) {
                    content::EnsureScratchFolder();
                    const content::StagedFile staged = content::StageChapter(chapter);
                    RichEdit1->loadFromFile(staged.path());
                    loaded = chapter;
                }
                const int position = app::passagePosition(*RichEdit1, bookmark.at);
                if (position >= 0) {
                    m_found[i] = true;
                    words = app::passageWords(*RichEdit1, position);
                }
            } catch (const content::Failure &) {
                loaded = 0; // a chapter that cannot be read holds no couplet
            } catch (const richtext::TooLongToShow &) {
                loaded = 0; // nor one too long to show, whose document is never built
            }
        }
        const QString heading = chapter <= chapters
            ? content::shownText(Form1->ContentsStore.line(chapter), persian)
            : app::names::persianNumber(chapter);
        QString line = heading + QStringLiteral(" — ") + words;
        if (!m_found[i])
            line += u' ' + notFoundMark();
        ListBox1->addItem(line);
    }
    showWhetherEmpty();
    // Selects the first line so that Enter and Delete have a row to act on; an empty list keeps no
    // current row.
    if (ListBox1->count() > 0)
        ListBox1->setCurrentRow(0);
}

void Tbookmarksf::showWhetherEmpty()
{
    const bool empty = ListBox1->count() == 0;
    Label6->setVisible(empty);
    // Gives assistive tools the same message as the label, and clears it once there are entries.
    ListBox1->setAccessibleDescription(empty ? emptyLine() : QString());
}

// The row to act on, or -1. A row can be current without being selected, so both are checked; the
// bound keeps the result a valid index into m_bookmarks and m_found.
int Tbookmarksf::selectedRow() const
{
    const int row = ListBox1->currentRow();
    return row >= 0 && row < int(m_bookmarks.size()) && ListBox1->item(row)->isSelected() ? row : -1;
}

void Tbookmarksf::openSelected()
{
    const int row = selectedRow();
    if (row < 0)
        return;
    // A couplet that was not found has no place to open, so the window says so and stays open with
    // nothing chosen.
    if (!m_found[std::size_t(row)]) {
        app::ShowMessage(notFoundMark());
        return;
    }
    // Set before closing, because choose reads it as soon as ShowModal returns.
    m_chosen = m_bookmarks[std::size_t(row)].at;
    Close();
}

// Removes by the mark's key, not by its row number. On failure the error is thrown on with a
// heading line, before fill, so the list stays as it was.
void Tbookmarksf::removeSelected()
{
    const int row = selectedRow();
    if (row < 0)
        return;
    try {
        content::BookmarkStore(content::state::dataFolder()).remove(m_bookmarks[std::size_t(row)].at);
    } catch (const content::Failure &failure) {
        throw content::Failure(QStringLiteral("نشانه پاک نشد.\n") + failure.message());
    }
    fill();
    // fill selected the first row; this moves back to where the removed line was. With three marks
    // and row 2 removed, min(2, 1) selects the new last row; with none left it gives -1, no
    // current row.
    ListBox1->setCurrentRow(std::min(row, ListBox1->count() - 1));
}

void Tbookmarksf::FormKeyDown(int key, Qt::KeyboardModifiers)
{
    if (key == Qt::Key_Return || key == Qt::Key_Enter)
        openSelected();
}

void Tbookmarksf::Label1Click()
{
    Close();
}

void Tbookmarksf::Label2Click()
{
    app::MinimizeApplication();
}

void Tbookmarksf::LabelMouseMove()
{
    setHandCursor();
}

void Tbookmarksf::LabelMouseLeave()
{
    setDefaultCursor();
}

} // namespace windows
