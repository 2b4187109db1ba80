#pragma once
// The reader window: the contents list, the chapter view, find-next through
// the chapter, copy and chapter printing.

#include "app/readermemory.h"
#include "app/skin.h"

#include <memory>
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

    // The reader that remembers (see app/readermemory.h): the moves the way
    // back returns to, where the reader stopped, the bookmarks, the fal and
    // the hits of the last opened search. The window wires its keys, menus
    // and messages to it; the calls below are its, for the other windows.
    std::unique_ptr<app::ReaderMemory> Memory;
    int shownChapter() const { return Memory->chapter(); }
    content::Place place() { return Memory->place(); }
    void openChapter(int chapter) { Memory->openChapter(chapter); }
    bool openPassage(const content::PassageKey &key) { return Memory->openPassage(key); }
    bool continueReading() { return Memory->continueReading(); }
    bool openFal() { return Memory->openFal(); }
    std::optional<content::ResumePoint> remembered() const { return Memory->remembered(); }
    void goBack() { Memory->goBack(); }
    void goForward() { Memory->goForward(); }
    // The search window has loaded its hit `record` into the view, which
    // was at `from`: every hit of that search in the chapter is tinted.
    void hitOpened(const content::Place &from, int record);
    // The next (`step` 1) or previous (-1) hit of the search the last opened
    // hit came from; a message past the first or the last.
    void walkHits(int step);
    // Asks for a chapter number and opens it.
    void goToChapter();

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
    void updateBookmarkAction();
    app::ReaderMemory::Hits searchHits() const;
};

extern Tbookf *bookf;

} // namespace windows
