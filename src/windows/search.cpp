#include "windows/search.h"

#include "app/application.h"
#include "app/controls.h"
#include "app/errorbox.h"
#include "app/names.h"
#include "content/persiantext.h"
#include "content/staging.h"
#include "richtext/richedit.h"
#include "windows/book.h"
#include "windows/work.h"

#include <QApplication>
#include <QGuiApplication>
#include <QKeySequence>
#include <QLineEdit>
#include <QListWidget>
#include <QSignalBlocker>

#include <memory>
#include <vector>

namespace windows {

Tsearchf *searchf = nullptr;

namespace {

// The search runs to completion on the GUI thread; the cursor says so.
class BusyCursor {
public:
    BusyCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~BusyCursor() { QApplication::restoreOverrideCursor(); }
    BusyCursor(const BusyCursor &) = delete;
    BusyCursor &operator=(const BusyCursor &) = delete;
};

const QString kNoResult = QStringLiteral("نتيجه اي يافت نشد");
// Between the search text and the contents line of every result line.
const QString kResultGap(21, QLatin1Char(' '));

// Lines up to this long (a line of verse is far shorter) show unbroken in
// the tooltip. A longer one, a note, is wrapped at a fixed width: left to
// itself a wrapped tooltip is a narrow column of a few words.
constexpr qsizetype kUnbrokenToolTip = 80;
constexpr int kWrappedToolTipWidth = 420;

// The line of verse of a hit as a rich-text tooltip, the hit in bold. No
// direction is set: each line takes it from its own text, so an English note
// reads left to right.
QString hitToolTip(const content::HitLine &line)
{
    const QStringView text(line.text);
    const QString marked = text.first(line.hitStart).toString().toHtmlEscaped() + QStringLiteral("<b>")
        + text.sliced(line.hitStart, line.hitLength).toString().toHtmlEscaped() + QStringLiteral("</b>")
        + text.sliced(line.hitStart + line.hitLength).toString().toHtmlEscaped();
    if (text.size() <= kUnbrokenToolTip)
        return QStringLiteral("<p style=\"white-space:pre\">") + marked + QStringLiteral("</p>");
    return QStringLiteral("<table width=\"%1\"><tr><td>").arg(kWrappedToolTipWidth) + marked
        + QStringLiteral("</td></tr></table>");
}

// One result line: the search text, the gap and the chapter's contents line,
// a text the lines of one chapter share. It is held here, not stored as the
// item's data: storing it would cost every line a table of roles. The
// tooltip is made when it is asked for: most lines never show theirs.
class ResultLine : public QListWidgetItem {
public:
    ResultLine(const QString &text, content::HitLine line, int lead)
        : m_text(text), m_line(std::move(line)), m_lead(lead)
    { }

    QVariant data(int role) const override
    {
        switch (role) {
        case Qt::DisplayRole:
        case Qt::EditRole:
            return m_text;
        case Qt::ToolTipRole:
            return hitToolTip(m_line);
        case Qt::AccessibleDescriptionRole:
            return m_line.text;
        case app::kIsolatedLeadRole:
            return m_lead;
        default:
            return QListWidgetItem::data(role);
        }
    }

private:
    QString m_text;
    content::HitLine m_line;
    int m_lead; // the search text leads the line, isolated in its own direction
};

} // namespace

Tsearchf::Tsearchf(QWidget *parent)
    : app::SkinnedWindow({.clientSize = {640, 251},
                          .stayOnTop = true,
                          .keyPreview = true,
                          .picture = QStringLiteral("image3"),
                          .scratchName = content::kSearchPictureFile.toString(),
                          .role = app::names::searchWindow},
                         parent)
{
    setObjectName(QStringLiteral("searchf"));
    createControls();
    connectHandlers();
}

QString Tsearchf::cutMessage()
{
    return QStringLiteral("بيش از %1 نتيجه يافت شد؛ تنها %1 نتيجه نخست فهرست شده است")
        .arg(content::SearchResultTable::kCapacity);
}

QString Tsearchf::countedName(int hits, bool cut)
{
    return QStringLiteral("%1 — %2%3 نتیجه")
        .arg(app::names::searchWindow, app::names::persianNumber(hits),
             cut ? QStringLiteral("+") : QString());
}

void Tsearchf::createControls()
{
    Edit1 = new QLineEdit(this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->setGeometry(220, 30, 127, 21);
    Edit1->setLayoutDirection(Qt::RightToLeft);
    Edit1->setAccessibleName(app::names::searchText);
    app::paintPaper(Edit1);

    Label4 =
        app::addHotSpot(this, QStringLiteral("Label4"), {360, 24, 65, 33}, app::names::search,
                        &Tsearchf::Button1Click, &Tsearchf::Label4MouseMove, &Tsearchf::Label4MouseLeave);
    app::addWindowMarks<Tsearchf>(this,
                                  {.close = {{&Tsearchf::Label1, "Label1", {610, 7, 25, 20}}},
                                   .minimise = {&Tsearchf::Label2, "Label2", {583, 6, 29, 25}},
                                   .closeClick = &Tsearchf::Label1Click,
                                   .minimiseClick = &Tsearchf::Label2Click,
                                   .mouseMove = &Tsearchf::Label4MouseMove,
                                   .mouseLeave = &Tsearchf::Label4MouseLeave,
                                   .escapeCloses = true});

    ListBox1 = new QListWidget(this);
    ListBox1->setObjectName(QStringLiteral("ListBox1"));
    ListBox1->setGeometry(20, 74, 601, 142);
    ListBox1->setLayoutDirection(Qt::RightToLeft);
    ListBox1->setFont(app::bodyFont());
    ListBox1->setSelectionMode(QAbstractItemView::SingleSelection);
    app::setItemHeight(ListBox1, 22);
    ListBox1->setAccessibleName(app::names::results);
    app::paintPaper(ListBox1);

    // Chapters are loaded here for searching only; it is never shown.
    RichEdit1 = new richtext::RichEdit(this);
    RichEdit1->setObjectName(QStringLiteral("RichEdit1"));
    RichEdit1->setGeometry(8, 0, 185, 49);
    RichEdit1->setFont(app::bodyFont());
    RichEdit1->setReadOnly(true);
    RichEdit1->setVisible(false);
    RichEdit1->setTextOnly(true);

    // The declared order (the hidden control takes no focus), with the search
    // button beside the search box and the title-bar marks last.
    app::setTabOrder({Edit1, Label4, RichEdit1, ListBox1, Label2, Label1});
}

void Tsearchf::connectHandlers()
{
    connect(ListBox1, &QListWidget::itemDoubleClicked, this,
            [this] { app::guarded([this] { ListBox1DblClick(); }); });
    // Space and Ctrl+Enter open the selected hit from the keyboard (FormKeyDown).
    app::addKey(this, QKeySequence(Qt::CTRL | Qt::Key_F),
                [this] { Edit1->setFocus(Qt::ShortcutFocusReason); });
}

void Tsearchf::FormShow()
{
    // Titles before the background: a missing picture must not leave the
    // result lines without their contents lines.
    if (Form1)
        ChapterTitles.assign(Form1->ContentsStore.lines());
    // The search box on the first opening, later the control used last.
    QWidget *last = focusWidget();
    (last && last != RichEdit1 ? last : Edit1)->setFocus();
    LoadBackground();
}

void Tsearchf::FormKeyDown(int key, Qt::KeyboardModifiers shift)
{
    const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
    // In the result list, Space and Ctrl+Enter open the selected hit, as a
    // double-click does; Enter everywhere searches.
    if (focusWidget() == ListBox1
        && ((key == Qt::Key_Space && !(shift & Qt::ControlModifier))
            || (enter && (shift & Qt::ControlModifier)))) {
        ListBox1DblClick();
        return;
    }
    if (enter)
        Button1Click();
}

void Tsearchf::Button1Click()
{
    ListBox1->clear();
    // Until this search has stored its hits, none can be walked.
    HitCount = 0;
    ++SearchRun;
    const QString what = Edit1->text();
    content::BookSearchOutcome outcome;
    // The lines are made during the search and listed together at its end,
    // with the model quiet and the view told once: an item handed to the
    // list one at a time costs a row insertion the view takes in each time.
    // The list is what the user waits for: then laid out, its scroll bar in
    // place, and painted with what lies beneath it, before any box below.
    // Painting the list widget alone would draw only its frame, and its rows
    // would wait for the next pass of the event loop, after the box.
    std::vector<std::unique_ptr<QListWidgetItem>> lines;
    const auto list = [this, &lines] {
        {
            const QSignalBlocker quiet(ListBox1->model());
            for (std::unique_ptr<QListWidgetItem> &line : lines)
                ListBox1->addItem(line.release());
        }
        lines.clear();
        ListBox1->reset();
        ListBox1->doItemsLayout();
        repaint(ListBox1->geometry());
    };
    try {
        const BusyCursor busy;
        const int chapters = Form1 ? Form1->ContentsStore.lineCount() : 0;
        // Each chapter is loaded into the hidden control, so hit positions
        // are the positions the reader selects.
        content::StagedChapters source([this](QByteArray &bytes) -> const QString & {
            RichEdit1->loadFromBuffer(bytes);
            return RichEdit1->text();
        });
        // The text of a chapter's lines, made at its first hit.
        int lineChapter = 0;
        QString lineText;
        outcome = content::searchBook(
            source, what, chapters, ChapterTitles, SearchResults,
            [&, persian = content::persianBook()](const Tser_table &record, const content::HitLine &line) {
                if (record.Chapter != lineChapter) {
                    lineChapter = record.Chapter;
                    lineText = what + kResultGap + content::shownText(record.Title, persian);
                }
                lines.push_back(std::make_unique<ResultLine>(lineText, line, int(what.size())));
            });
    } catch (...) {
        // The hits found before a chapter that could not be read stay listed,
        // and stored: the reader walks them as any search's.
        HitCount = int(lines.size());
        list();
        throw;
    }
    list();
    HitCount = outcome.hits;
    // The count where a screen reader and the task bar say it.
    const QString name = countedName(outcome.hits, outcome.cut);
    setWindowTitle(app::WindowTitle(name));
    setAccessibleName(name);
    if (outcome.hits == 0) {
        app::ShowMessage(kNoResult);
    } else if (outcome.cut) {
        // The box that says the list was cut comes after it: the list is
        // pushed to the window system first, or the box's construction and
        // show would hold it back.
        QGuiApplication::sync();
        app::ShowMessage(cutMessage());
    }
}

void Tsearchf::ListBox1DblClick()
{
    const QList<QListWidgetItem *> selected = ListBox1->selectedItems();
    if (selected.isEmpty() || !bookf)
        return;
    const int row = ListBox1->row(selected.first());
    if (row < 0 || row >= content::SearchResultTable::kCapacity)
        return;
    const Tser_table record = SearchResults[row + 1];
    // Where the reader was, for its way back.
    const content::Place from = bookf->place();
    // The folder was ensured at show; it may have been removed since.
    content::EnsureScratchFolder();
    // The file stays on disk, as after a search.
    content::StagedFile chapter = content::StageChapter(record.Chapter);
    chapter.keep();
    bookf->RichEdit1->loadFromFile(chapter.path());
    HitStart = record.Start;
    HitLength = record.Length;
    HitChapter = record.Chapter;
    bookf->RichEdit1->setSelStart(HitStart);
    // The reader's show handler selects the chapter, applies the length and
    // scrolls the hit into view; it runs only on a show.
    if (bookf->isVisible())
        bookf->hide();
    bookf->Show();
    bookf->hitOpened(from, row + 1);
}

void Tsearchf::Label1Click()
{
    Close();
}

void Tsearchf::Label2Click()
{
    app::MinimizeApplication();
}

void Tsearchf::Label4MouseMove()
{
    setHandCursor();
}

void Tsearchf::Label4MouseLeave()
{
    setDefaultCursor();
}

} // namespace windows
