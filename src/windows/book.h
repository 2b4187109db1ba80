#pragma once
// The reader window: the contents list, the chapter view, find-next through
// the chapter, copy and chapter printing.

#include "app/skin.h"
#include "content/bookstate.h"
#include "content/history.h"

#include <optional>

class QAction;
class QLineEdit;
class QListWidget;
class QMenu;

namespace richtext {
class RichEdit;
}
namespace app {
class ReadingView;
class TextSize;
} // namespace app

namespace windows {

class Tbookf : public app::SkinnedWindow {
    Q_OBJECT
public:
    explicit Tbookf(QWidget *parent = nullptr);

    QListWidget *ListBox1 = nullptr;
    richtext::RichEdit *RichEdit1 = nullptr;
    QLineEdit *Edit1 = nullptr;
    app::HotSpot *Label1 = nullptr;
    app::HotSpot *Label2 = nullptr;
    app::HotSpot *Label3 = nullptr;
    app::HotSpot *Label4 = nullptr;
    app::HotSpot *Label5 = nullptr;
    app::HotSpot *Label6 = nullptr; // the reading view (F11)
    QMenu *PopupMenu1 = nullptr;
    QAction *N1 = nullptr;
    QAction *N2 = nullptr; // mark or unmark the couplet at the caret
    QAction *N3 = nullptr; // copy the couplets with their reference
    // The chapter's and the contents list's text size, for this run.
    app::TextSize *TextSize = nullptr;
    // F11 and Label6: the chapter full screen; F11 or Escape comes back.
    app::ReadingView *ReadingView = nullptr;

    // Fills the contents list once, from the contents staged as 1.txt.
    void FormCreate();
    // The user chose a contents entry: load that chapter.
    void ListBox1Click();
    // Find next: the Edit1 text after the current selection, no wrap-around.
    void Button2Click();
    void N1Click();
    void N3Click();
    void Label1Click();
    void Label2Click();
    void Label5Click();
    void Label6Click();
    // Opens the chapter `step` entries before or after the current one, as
    // choosing that entry in the list would; without a current entry the
    // next one is the first. Nothing beyond either end.
    void stepChapter(int step);

    // The reader that remembers. Every move the way back can return to goes
    // through these; each throws Failure (shown by the caller's boundary)
    // when its chapter cannot be staged, and the view is then kept.
    //
    // The chapter the view holds (0: none) and the place at its top.
    int shownChapter() const { return m_chapter; }
    content::Place place();
    // Opens `chapter` at its start.
    void openChapter(int chapter);
    // Opens the chapter of `key` at its passage: where its fingerprint is,
    // else at its index, else at the start. False for a chapter the book
    // does not have.
    bool openPassage(const content::PassageKey &key);
    // Opens where the reader stopped last (this run or an earlier one), at
    // the text size it had. False when nothing is remembered.
    bool continueReading();
    // Opens a chapter drawn from the book's fal poems. False for a book
    // without them.
    bool openFal();
    // The search window has loaded its hit `record` into the view, which
    // was at `from`: every hit of that search in the chapter is tinted.
    void hitOpened(const content::Place &from, int record);
    // The next (`step` 1) or previous (-1) hit of the search the last opened
    // hit came from, in the search's order, in whatever chapter it is.
    void walkHits(int step);
    void goBack();
    void goForward();
    // Marks the passage at the caret, or unmarks it when it is marked.
    void toggleBookmark();
    // Asks for a chapter number and opens it.
    void goToChapter();
    // Where the reader stopped, as it would be continued; nothing when
    // nothing is remembered.
    std::optional<content::ResumePoint> remembered() const;

    void Label1MouseMove();
    void Label1MouseLeave();
    void Label4MouseMove();
    void Label4MouseLeave();

protected:
    void FormShow() override;
    void FormKeyDown(int key, Qt::KeyboardModifiers shift) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void createControls();
    void connectHandlers();
    // No entry current and none selected.
    void clearContentsChoice();

    // The list's current row when the mouse went down on it: a click on the
    // entry that is already current changes nothing, yet still loads it.
    int m_rowAtPress = -1;

    void connectMemory();
    // Stages and loads `chapter` into the view, as choosing its entry does.
    void loadChapter(int chapter);
    // Shows `place`, loading its chapter when it is another; no move is
    // recorded.
    void showPlace(const content::Place &place);
    void applyPendingTop();
    // Saves where the reader is, silently: a resume point that cannot be
    // written is only lost.
    void rememberPlace();
    void updateBookmarkAction();

    content::History m_history;
    int m_chapter = 0;
    // A place asked for while the window was hidden, shown after the show.
    int m_pendingTop = -1;
    std::optional<content::ResumePoint> m_remembered;

    // Tints the hits of the chosen search in the shown chapter.
    void tintHits();
    int m_hitRecord = 0; // the search hit shown last, 0: none
    int m_hitRun = 0;    // of which search
};

extern Tbookf *bookf;

} // namespace windows
