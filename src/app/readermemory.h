#pragma once
// The reader that remembers, over the reader window's chapter view and
// contents list: the chapter shown, the way back through this run's moves,
// where the reader stopped (continued in a later run at its text size), the
// bookmarks, the fal, and the hits of the last opened search walked in the
// search's order. The window only wires its keys, menus and messages to it.
//
// Every move the way back can return to goes through here; each throws
// Failure (shown by the caller's boundary) when its chapter cannot be staged,
// and the view is then kept.

#include "content/bookstate.h"
#include "content/history.h"

#include <optional>

class QListWidget;
class QWidget;

namespace content {
class SearchResultTable;
}
namespace richtext {
class RichEdit;
}

namespace app {

class TextSize;

class ReaderMemory {
public:
    struct Parts {
        QWidget *window; // a place asked for while it is hidden is shown at its show
        richtext::RichEdit *chapter;
        QListWidget *contents; // an entry a chapter, selected as the chapter shows
        TextSize *textSize;
    };
    // The hits of the last search: records 1 to `count` of `table`; `run`
    // counts the searches, so the hits walked are known to be replaced.
    struct Hits {
        const content::SearchResultTable &table;
        int count = 0;
        int run = 0;
    };
    enum class HitWalk { none, moved, pastTheEnd };

    explicit ReaderMemory(const Parts &parts);

    // The chapter the view holds (0: none) and the place at its top.
    int chapter() const { return m_chapter; }
    content::Place place();

    // The user chose the contents entry of `chapter`: it is loaded, even
    // when it is the one shown.
    void chooseEntry(int chapter);
    // Opens `chapter` at its start.
    void openChapter(int chapter);
    // Opens the chapter of `key` at its passage: where its fingerprint is,
    // else at its index, else at the start. False for a chapter the book
    // does not have.
    bool openPassage(const content::PassageKey &key);
    // Where the reader stopped, as it would be continued; nothing when
    // nothing is remembered.
    std::optional<content::ResumePoint> remembered() const;
    // Opens where the reader stopped last (this run or an earlier one), at
    // the text size it had. False when nothing is remembered.
    bool continueReading();
    // Opens a chapter drawn from the book's fal poems. False for a book
    // without them.
    bool openFal();
    // A note in the shown chapter was followed to `position`, or back.
    void noteFollowed(int position);
    // The search window has loaded its hit `record` into the view, which
    // was at `from`: every hit of that search in the chapter is tinted.
    void hitOpened(const content::Place &from, int record, const Hits &hits);
    // The next (`step` 1) or previous (-1) hit of the search the last opened
    // hit came from, in the search's order, in whatever chapter it is:
    // none when no hit of these was opened, pastTheEnd beyond the first or
    // the last, where the reader stays.
    HitWalk walkHits(int step, const Hits &hits);
    void goBack();
    void goForward();

    // Whether the passage at the caret is marked.
    bool caretMarked();
    // Marks the passage at the caret, or unmarks it when it is marked.
    // Throws Failure, in words for the reader, when that cannot be saved.
    void toggleBookmark();
    // Saves where the reader is, silently: a resume point that cannot be
    // written is only lost, though this run still continues from it.
    void rememberPlace();

    // The window has been shown: the place asked for meanwhile is scrolled to.
    void applyPendingTop();

private:
    // Stages and loads `chapter` into the view; no move is recorded.
    void loadChapter(int chapter);
    // Shows `place`, loading its chapter when it is another; no move is
    // recorded.
    void showPlace(const content::Place &place);
    // Selects the entry of `chapter` without loading it again.
    void selectEntry(int chapter);
    int chapterCount() const;
    // Tints the hits of the chosen search in the shown chapter.
    void tintHits(const Hits &hits);

    Parts m_parts;
    content::History m_history;
    int m_chapter = 0;
    // A place asked for while the window was hidden, shown after the show.
    int m_pendingTop = -1;
    std::optional<content::ResumePoint> m_remembered;
    int m_hitRecord = 0; // the search hit shown last, 0: none
    int m_hitRun = 0;    // of which search
};

} // namespace app
