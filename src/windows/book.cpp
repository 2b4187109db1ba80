#include "windows/book.h"

#include "app/application.h"
#include "app/controls.h"
#include "app/errorbox.h"
#include "app/names.h"
#include "app/opener.h"
#include "app/readingview.h"
#include "app/textsize.h"
#include "content/bookinfo.h"
#include "content/persiantext.h"
#include "content/pick.h"
#include "content/staging.h"
#include "print/print.h"
#include "richtext/richedit.h"
#include "windows/bookmarks.h"
#include "windows/search.h"
#include "windows/work.h"

#include <QAction>
#include <QClipboard>
#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QInputDialog>
#include <QKeySequence>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMouseEvent>
#include <QSignalBlocker>

namespace windows {

Tbookf *bookf = nullptr;

Tbookf::Tbookf(QWidget *parent)
    : app::SkinnedWindow({.clientSize = {792, 578},
                          .sizeAtShow = {800, 600},
                          .stayOnTop = true,
                          .keyPreview = true,
                          .picture = QStringLiteral("image4"),
                          .scratchName = content::kReaderPictureFile.toString(),
                          .pictureRect = {0, 0, 800, 600},
                          .role = app::names::reader},
                         parent)
{
    setObjectName(QStringLiteral("bookf"));
    createControls();
    connectHandlers();
    connectMemory();
    // A failing creation step is reported and the window is still created;
    // the contents list then stays empty for this run.
    app::guarded([this] { FormCreate(); });
}

void Tbookf::createControls()
{
    ListBox1 = new QListWidget(this);
    ListBox1->setObjectName(QStringLiteral("ListBox1"));
    ListBox1->setGeometry(44, 57, 713, 112);
    ListBox1->setLayoutDirection(Qt::RightToLeft);
    ListBox1->setFrameShape(QFrame::Box);
    ListBox1->setFrameShadow(QFrame::Plain);
    ListBox1->setFont(app::bodyFont(true));
    ListBox1->setSelectionMode(QAbstractItemView::SingleSelection);
    app::setItemHeight(ListBox1, 21);
    app::paintPaper(ListBox1);
    ListBox1->setAccessibleName(app::names::contents);

    RichEdit1 = new richtext::RichEdit(this);
    RichEdit1->setObjectName(QStringLiteral("RichEdit1"));
    RichEdit1->setGeometry(45, 243, 711, 308);
    RichEdit1->setFrameShape(QFrame::Box);
    RichEdit1->setFrameShadow(QFrame::Plain);
    app::setChapterLook(RichEdit1);
    RichEdit1->setAccessibleName(app::names::chapter);

    Edit1 = new QLineEdit(this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->setGeometry(569, 194, 141, 25);
    Edit1->setFixedHeight(25);
    Edit1->setLayoutDirection(Qt::RightToLeft);
    app::paintPaper(Edit1);
    Edit1->setAccessibleName(app::names::searchText);

    Label4 = app::addHotSpot(this, QStringLiteral("Label4"), {720, 192, 73, 33}, app::names::findNext,
                             &Tbookf::Button2Click, &Tbookf::Label4MouseMove, &Tbookf::Label4MouseLeave);
    app::addWindowMarks<Tbookf>(this,
                                {.close = {{&Tbookf::Label1, "Label1", {761, 4, 33, 28}},
                                           {&Tbookf::Label3, "Label3", {710, 565, 65, 28}}},
                                 .minimise = {&Tbookf::Label2, "Label2", {727, 4, 33, 28}},
                                 .closeClick = &Tbookf::Label1Click,
                                 .minimiseClick = &Tbookf::Label2Click,
                                 .mouseMove = &Tbookf::Label1MouseMove,
                                 .mouseLeave = &Tbookf::Label1MouseLeave,
                                 .escapeCloses = true});
    Label5 = app::addHotSpot(this, QStringLiteral("Label5"), {32, 555, 80, 28}, app::names::printChapter,
                             &Tbookf::Label5Click, &Tbookf::Label1MouseMove, &Tbookf::Label1MouseLeave);
    Label6 = app::addHotSpot(this, QStringLiteral("Label6"), {4, 5, 32, 28}, app::names::readingView,
                             &Tbookf::Label6Click, &Tbookf::Label1MouseMove, &Tbookf::Label1MouseLeave);

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    N1 = PopupMenu1->addAction(QStringLiteral("نسخ"));
    N1->setObjectName(QStringLiteral("N1"));
    N3 = PopupMenu1->addAction(QStringLiteral("نسخ بیت با نشانی"));
    N3->setObjectName(QStringLiteral("N3"));
    // The key is the window's (below); the menu only names it.
    N3->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_C));
    N3->setShortcutContext(Qt::WidgetShortcut);
    N3->setShortcutVisibleInContextMenu(true);
    RichEdit1->setContextMenu(PopupMenu1);

    // The declared order of the text controls, then find next beside the
    // find box, print, and the close and minimise marks.
    app::setTabOrder({ListBox1, RichEdit1, Edit1, Label4, Label5, Label3, Label6, Label2, Label1});

    TextSize = new app::TextSize(this);
    TextSize->addList(ListBox1, 21);
    TextSize->addChapterView(RichEdit1);

    ReadingView = new app::ReadingView({this, RichEdit1, Edit1, ListBox1});
    Memory =
        std::make_unique<app::ReaderMemory>(app::ReaderMemory::Parts{this, RichEdit1, ListBox1, TextSize});
}

void Tbookf::connectHandlers()
{
    // Only a selection the user makes loads a chapter: the show handler sets
    // the selection with signals blocked.
    connect(ListBox1, &QListWidget::currentRowChanged, this,
            [this](int) { app::guarded([this] { ListBox1Click(); }); });
    ListBox1->viewport()->installEventFilter(this);
    connect(ListBox1, &QListWidget::clicked, this, [this](const QModelIndex &index) {
        if (index.row() == m_rowAtPress)
            app::guarded([this] { ListBox1Click(); });
        // In the reading view the list was asked for to choose: it goes again.
        ReadingView->hideContents();
    });
    connect(N1, &QAction::triggered, this, [this] { app::guarded([this] { N1Click(); }); });
    connect(N3, &QAction::triggered, this, [this] { app::guarded([this] { N3Click(); }); });
    app::addKey(this, QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_C),
                [this] { app::guarded([this] { N3Click(); }); });
    // A link in the chapter opens as the main menu's web sites do.
    connect(RichEdit1, &richtext::RichEdit::linkActivated, this,
            [](const QString &url) { app::guarded([&url] { app::OpenWebSite(url); }); });

    app::addKey(this, QKeySequence(Qt::CTRL | Qt::Key_F),
                [this] { Edit1->setFocus(Qt::ShortcutFocusReason); });
    app::addKey(this, QKeySequence(Qt::ALT | Qt::Key_PageUp), [this] { stepChapter(-1); });
    app::addKey(this, QKeySequence(Qt::ALT | Qt::Key_PageDown), [this] { stepChapter(1); });
    app::addKey(this, QKeySequence(Qt::Key_F11), [this] { Label6Click(); });
    // The contents list on demand in the reading view.
    app::addKey(this, QKeySequence(Qt::CTRL | Qt::Key_L), [this] { ReadingView->toggleContents(); });
}

void Tbookf::stepChapter(int step)
{
    const int row = ListBox1->currentRow();
    const int next = row < 0 ? (step > 0 ? 0 : -1) : row + step;
    if (next < 0 || next >= ListBox1->count())
        return;
    // With signals on, as a selection by the user: ListBox1Click loads it.
    ListBox1->setCurrentRow(next);
}

bool Tbookf::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonPress) {
        // The mouse's back and forward buttons, wherever in the window.
        const Qt::MouseButton button = static_cast<QMouseEvent *>(event)->button();
        if (button == Qt::BackButton || button == Qt::ForwardButton) {
            app::guarded([this, button] { button == Qt::BackButton ? goBack() : goForward(); });
            return true;
        }
        if (watched == ListBox1->viewport())
            m_rowAtPress = ListBox1->currentRow();
    }
    return app::SkinnedWindow::eventFilter(watched, event);
}

void Tbookf::FormCreate()
{
    ListBox1->clear();
    if (!Form1)
        return;
    Form1->LoadContents(content::ScratchFile(content::kReaderContentsFile));
    const QStringList &lines = Form1->ContentsStore.lines();
    const QSignalBlocker quiet(ListBox1);
    // Shown as the book's language writes it; the store keeps the lines.
    const bool persian = content::persianBook();
    for (const QString &line : lines)
        ListBox1->addItem(content::shownText(line, persian));
    clearContentsChoice();
}

void Tbookf::clearContentsChoice()
{
    // Through the view, not setCurrentRow(-1): the view then knows the empty
    // choice was made on purpose, and does not make the first entry current
    // when it gets the focus (the first Down would skip it).
    ListBox1->setCurrentIndex(QModelIndex());
    ListBox1->clearSelection();
}

void Tbookf::FormShow()
{
    Edit1->clear();
    {
        // Selecting from code loads nothing: the view already holds the chapter.
        const QSignalBlocker quiet(ListBox1);
        const int row = searchf ? searchf->HitChapter - 1 : -1;
        if (row >= 0 && row < ListBox1->count()) {
            ListBox1->setCurrentRow(row);
        } else {
            clearContentsChoice();
        }
    }
    RichEdit1->setFocus();
    RichEdit1->setSelLength(searchf ? searchf->HitLength : 0);
    RichEdit1->scrollCaret();
    // The windows carry the stay-on-top hint themselves; nothing to raise here.
    LoadBackground();
    Memory->applyPendingTop();
}

void Tbookf::ListBox1Click()
{
    const int row = ListBox1->currentRow();
    if (row < 0)
        return;
    Memory->chooseEntry(row + 1);
}

// The keys, menu entry and signals of the reader that remembers (its logic is
// app::ReaderMemory's), and a chapter by its number.

void Tbookf::connectMemory()
{
    N2 = PopupMenu1->addAction(QString());
    N2->setObjectName(QStringLiteral("N2"));
    connect(N2, &QAction::triggered, this, [this] { app::guarded([this] { Memory->toggleBookmark(); }); });
    connect(PopupMenu1, &QMenu::aboutToShow, this,
            [this] { app::guarded([this] { updateBookmarkAction(); }); });
    updateBookmarkAction();

    app::addKey(this, QKeySequence(Qt::ALT | Qt::Key_Left), [this] { goBack(); });
    app::addKey(this, QKeySequence(Qt::ALT | Qt::Key_Right), [this] { goForward(); });
    app::addKey(this, QKeySequence(Qt::CTRL | Qt::Key_G), [this] { goToChapter(); });
    app::addKey(this, Qt::Key_F3, [this] { walkHits(1); });
    app::addKey(this, QKeySequence(Qt::SHIFT | Qt::Key_F3), [this] { walkHits(-1); });
    app::addKey(this, QKeySequence(Qt::CTRL | Qt::Key_B), [this] {
        if (!bookmarksf)
            return;
        if (const std::optional<content::PassageKey> key = bookmarksf->choose())
            openPassage(*key);
    });
    for (QWidget *control : {static_cast<QWidget *>(RichEdit1->viewport()), static_cast<QWidget *>(Image1),
                             static_cast<QWidget *>(Edit1)})
        control->installEventFilter(this);
    // A note followed is a move, and so is the way back from it.
    connect(RichEdit1, &richtext::RichEdit::noteJump, this, [this](int to) { Memory->noteFollowed(to); });
    // Wherever the reader is left, it is remembered; also when the run ends
    // with the window open. Hidden (closed from elsewhere), the window then
    // comes back as it was: only after the place is taken, as leaving the
    // reading view lays the chapter out again and scrolls to the caret.
    connect(this, &SkinnedWindow::hidden, this, [this] {
        Memory->rememberPlace();
        ReadingView->leave();
    });
    connect(qApp, &QCoreApplication::aboutToQuit, this, [this] {
        if (isVisible())
            Memory->rememberPlace();
    });
}

app::ReaderMemory::Hits Tbookf::searchHits() const
{
    return {SearchResults, searchf->HitCount, searchf->SearchRun};
}

void Tbookf::hitOpened(const content::Place &from, int record)
{
    Memory->hitOpened(from, record, searchHits());
}

void Tbookf::walkHits(int step)
{
    if (searchf && Memory->walkHits(step, searchHits()) == app::ReaderMemory::HitWalk::pastTheEnd)
        app::ShowMessage(QStringLiteral("نتيجه اي يافت نشد"));
}

void Tbookf::updateBookmarkAction()
{
    N2->setText(Memory->caretMarked() ? QStringLiteral("برداشتن نشانه") : QStringLiteral("نشانه گذاشتن"));
    N2->setEnabled(Memory->chapter() != 0);
}

void Tbookf::goToChapter()
{
    const int count = ListBox1->count();
    if (count == 0)
        return;
    QInputDialog dialog(this);
    dialog.setObjectName(QStringLiteral("GoToChapter"));
    dialog.setWindowTitle(app::WindowTitle(app::names::reader));
    dialog.setLayoutDirection(Qt::RightToLeft);
    dialog.setInputMode(QInputDialog::TextInput);
    dialog.setLabelText(QStringLiteral("شماره در فهرست (۱ تا %1):").arg(app::names::persianNumber(count)));
    if (dialog.exec() != QDialog::Accepted)
        return;
    const int chapter = content::parseChapterNumber(dialog.textValue(), count);
    if (chapter == 0) {
        app::ShowMessage(QStringLiteral("شماره‌ای از ۱ تا %1 بنویسید")
                             .arg(app::names::persianNumber(count)));
        return;
    }
    openChapter(chapter);
}

void Tbookf::Button2Click()
{
    const int start = RichEdit1->selLength() != 0 ? RichEdit1->selStart() + RichEdit1->selLength() : 0;
    const QString what = Edit1->text();
    const richtext::Match found = RichEdit1->find(what, start, RichEdit1->textLength() - start);
    if (!found.found()) {
        app::ShowMessage(QStringLiteral("نتيجه اي يافت نشد"));
        return;
    }
    RichEdit1->setFocus();
    RichEdit1->setSelStart(found.start);
    RichEdit1->scrollCaret();
    // The book's own span, which copy then gives in the book's spelling.
    RichEdit1->setSelLength(found.length);
}

void Tbookf::FormKeyDown(int key, Qt::KeyboardModifiers shift)
{
    // Enter on a note's mark in the chapter follows it, so notes work from
    // the keyboard; anywhere else Enter finds.
    if ((key == Qt::Key_Return || key == Qt::Key_Enter)
        && !(focusWidget() == RichEdit1 && RichEdit1->followNoteAtCaret()))
        Button2Click();
    // Seen here, not as a shortcut: the chapter view takes Ctrl+D for its
    // own (delete, which a read-only view does not do).
    if (key == Qt::Key_D && (shift & Qt::ControlModifier))
        Memory->toggleBookmark();
}

void Tbookf::N1Click()
{
    RichEdit1->copySelection();
}

void Tbookf::N3Click()
{
    const richtext::RichEdit::Couplets couplets = RichEdit1->selectedCouplets();
    if (couplets.text.isEmpty())
        return;
    const QString reference =
        content::coupletReference(content::bookInfo(), couplets.heading, couplets.first, couplets.last);
    QGuiApplication::clipboard()->setText(couplets.text + u'\n' + reference);
}

void Tbookf::Label1Click()
{
    // Escape in the reading view leaves it (the close marks are hidden there).
    if (ReadingView->active()) {
        ReadingView->leave();
        return;
    }
    Close();
}

void Tbookf::Label6Click()
{
    ReadingView->toggle();
}

void Tbookf::Label2Click()
{
    app::MinimizeApplication();
}

void Tbookf::Label5Click()
{
    print::PrintRichText(*RichEdit1);
}

void Tbookf::Label1MouseMove()
{
    setHandCursor();
}

void Tbookf::Label1MouseLeave()
{
    setDefaultCursor();
}

void Tbookf::Label4MouseMove()
{
    setHandCursor();
}

void Tbookf::Label4MouseLeave()
{
    setDefaultCursor();
}

} // namespace windows
