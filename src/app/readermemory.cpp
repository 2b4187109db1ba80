/*
 * Moves the chapter view between places and keeps the contents list, the history, the bookmarks,
 * the resume point and the search tints in step with it. A new move takes the old place first,
 * then loads or scrolls the view, and goes into m_history last, so a load that throws records
 * nothing. showPlace() hands its position over through m_pendingTop, which applyPendingTop() uses
 * at once in a visible window and otherwise when it is called after the show. m_chapter is 0 until
 * a chapter is loaded or a hit is opened, and code that needs a chapter tests for that.
 */
#include "app/readermemory.h"

#include "app/places.h"
#include "app/textsize.h"
#include "content/bookinfo.h"
#include "content/booksearch.h"
#include "content/failure.h"
#include "content/pick.h"
#include "content/staging.h"
#include "content/statefiles.h"
#include "richtext/richedit.h"

#include <QListWidget>
#include <QRandomGenerator>
#include <QSignalBlocker>
#include <QTextCursor>
#include <QTextDocument>
#include <QTimer>

#include <utility>

namespace app {

ReaderMemory::ReaderMemory(const Parts &parts) : m_parts(parts)
{ }

int ReaderMemory::chapterCount() const
{
    return m_parts.contents->count();
}

content::Place ReaderMemory::place()
{
    if (m_chapter == 0)
        return {};
    return {m_chapter, m_parts.chapter->topPosition()};
}

void ReaderMemory::loadChapter(int chapter)
{
    content::EnsureScratchFolder();
    // Staging first: a chapter that cannot be staged leaves the view as it was.
    const content::StagedFile staged = content::StageChapter(chapter);
    m_parts.chapter->loadFromFile(staged.path());
    m_parts.chapter->scrollCaret();
    // Set last, so a throw above leaves the number of the chapter that was shown before.
    m_chapter = chapter;
}

void ReaderMemory::selectEntry(int chapter)
{
    // The list's signals stay blocked until the return, so this selection is not announced as a
    // choice. Rows count from 0 and chapters from 1: chapter 5 is row 4.
    const QSignalBlocker quiet(m_parts.contents);
    m_parts.contents->setCurrentRow(chapter - 1);
}

void ReaderMemory::chooseEntry(int chapter)
{
    // Taken before the load, because place() reads m_chapter and the view's top, and the load
    // replaces both.
    const content::Place from = place();
    loadChapter(chapter);
    m_history.go(from, {chapter, 0});
}

void ReaderMemory::showPlace(const content::Place &to)
{
    if (to.chapter != m_chapter)
        loadChapter(to.chapter);
    selectEntry(to.chapter);
    m_pendingTop = to.position;
    if (m_parts.window->isVisible())
        applyPendingTop();
}

void ReaderMemory::applyPendingTop()
{
    // The request is cleared as it is read, so a second call does nothing. The empty mark is -1
    // because 0 is a real position, the chapter's start.
    const int top = std::exchange(m_pendingTop, -1);
    if (top < 0)
        return;
    // The show handler set the list from the last search hit; the view
    // holds this chapter.
    selectEntry(m_chapter);
    richtext::RichEdit *view = m_parts.chapter;
    view->setSelStart(top);
    view->scrollToTop(top);
    // Once more when the show's layout has settled.
    QTimer::singleShot(0, view, [view, top] { view->scrollToTop(top); });
}

void ReaderMemory::openChapter(int chapter)
{
    if (chapter < 1 || chapter > chapterCount())
        return;
    const content::Place from = place();
    // Loads only when the chapter is another one; chooseEntry() loads in either case.
    showPlace({chapter, 0});
    m_history.go(from, {chapter, 0});
}

bool ReaderMemory::openPassage(const content::PassageKey &key)
{
    if (key.chapter < 1 || key.chapter > chapterCount())
        return false;
    const content::Place from = place();
    // The passage is looked up in the view's own text, so its chapter has to be loaded before
    // passagePosition() is asked.
    if (key.chapter != m_chapter)
        loadChapter(key.chapter);
    richtext::RichEdit &view = *m_parts.chapter;
    int position = passagePosition(view, key);
    // The second try drops the fingerprint and goes by the index alone. If that gives -1 too, the
    // maximum turns it into 0, the start of the chapter.
    if (position < 0)
        position = std::max(0, passagePosition(view, {key.chapter, key.passage, {}}));
    showPlace({key.chapter, position});
    m_history.go(from, {key.chapter, position});
    return true;
}

std::optional<content::ResumePoint> ReaderMemory::remembered() const
{
    // This run's own, even if it could not be saved; else the last run's.
    if (m_remembered)
        return m_remembered;
    std::optional<content::ResumePoint> point = content::loadResume(content::state::stateFolder());
    // A saved chapter beyond the end of the contents list counts as nothing remembered.
    if (point && point->at.chapter > chapterCount())
        return std::nullopt;
    return point;
}

bool ReaderMemory::continueReading()
{
    const std::optional<content::ResumePoint> point = remembered();
    if (!point)
        return false;
    // The size goes first, so that the passage is scrolled to in text already laid out at that
    // size. A size of 0 or less leaves the present one.
    if (point->textSize > 0)
        m_parts.textSize->setPixelSize(point->textSize);
    return openPassage(point->at);
}

bool ReaderMemory::openFal()
{
    const int chapter =
        content::drawFal(content::falPool(content::bookInfo(), chapterCount()), *QRandomGenerator::global());
    if (chapter == 0)
        return false;
    openChapter(chapter);
    return true;
}

void ReaderMemory::noteFollowed(int position)
{
    // The place to return to is the view's top at the moment of this call.
    m_history.go(place(), {m_chapter, position});
}

void ReaderMemory::hitOpened(const content::Place &from, int record, const Hits &hits)
{
    const content::Tser_table &hit = hits.table[record];
    // The view already holds the hit's chapter, so only the number is taken over. It must be set
    // before tintHits(), which skips hits of other chapters. The old place comes from the caller,
    // since place() would now describe the new one.
    m_chapter = hit.Chapter;
    m_hitRecord = record;
    m_hitRun = hits.run;
    m_history.go(from, {hit.Chapter, hit.Start});
    tintHits(hits);
}

void ReaderMemory::tintHits(const Hits &hits)
{
    richtext::RichEdit &view = *m_parts.chapter;
    QList<QTextEdit::ExtraSelection> tints;
    QTextDocument *document = view.formattedDocument();
    QTextCharFormat tint;
    tint.setBackground(QColor(0xf3, 0xd9, 0x8b)); // the skin's pale gold, under the selection's blue
    for (int record = 1; record <= hits.count; ++record) {
        const content::Tser_table &hit = hits.table[record];
        // An empty hit has no last character to take a position from.
        if (hit.Chapter != m_chapter || hit.Length <= 0)
            continue;
        // A hit is a span of the text; the document holds a right-to-left
        // row's cells in mirrored order, so the cursor takes the document
        // positions of the hit's first and last characters.
        const int first = view.documentPosition(hit.Start);
        const int last = view.documentPosition(hit.Start + hit.Length - 1);
        QTextCursor cursor(document);
        // The ends may come back swapped. A hit of five characters whose first is at 57 and last
        // at 53 is selected from 53 to 58; the 1 is added because a cursor stands between
        // characters.
        cursor.setPosition(std::min(first, last));
        cursor.setPosition(std::max(first, last) + 1, QTextCursor::KeepAnchor);
        tints.append({cursor, tint});
    }
    // Replaces the whole list of tints, so those of an earlier search or chapter go, even when no
    // hit is found here.
    view.setExtraSelections(tints);
}

ReaderMemory::HitWalk ReaderMemory::walkHits(int step, const Hits &hits)
{
    if (m_hitRecord == 0 || m_hitRun != hits.run)
        return HitWalk::none;
    const int record = m_hitRecord + step;
    // From record 12 of 12 a step of 1 gives 13 and is refused. m_hitRecord stays at 12, so a step
    // of -1 still leads to 11.
    if (record < 1 || record > hits.count)
        return HitWalk::pastTheEnd;
    const content::Tser_table &hit = hits.table[record];
    const content::Place from = place();
    // Only a step into another chapter is recorded as a move; steps within the chapter leave the
    // history alone.
    if (hit.Chapter != m_chapter) {
        loadChapter(hit.Chapter);
        selectEntry(hit.Chapter);
        m_history.go(from, {hit.Chapter, hit.Start});
    }
    // Changed after the load, so a chapter that cannot be staged leaves the walk at the old hit.
    m_hitRecord = record;
    tintHits(hits);
    richtext::RichEdit &view = *m_parts.chapter;
    view.setSelStart(hit.Start);
    view.setSelLength(hit.Length);
    view.scrollCaret();
    return HitWalk::moved;
}

void ReaderMemory::goBack()
{
    // The history is given the present place and answers with the one to show, or with nothing at
    // an end. showPlace() records no move, so going back does not add one.
    if (const std::optional<content::Place> to = m_history.back(place()))
        showPlace(*to);
}

void ReaderMemory::goForward()
{
    if (const std::optional<content::Place> to = m_history.forward(place()))
        showPlace(*to);
}

void ReaderMemory::rememberPlace()
{
    if (m_chapter == 0)
        return;
    richtext::RichEdit &view = *m_parts.chapter;
    // Kept in memory before the write is tried, because remembered() prefers it to the file.
    m_remembered = content::ResumePoint{passageKey(view, m_chapter, topPassagePosition(view)),
                                        m_parts.textSize->pixelSize()};
    try {
        content::saveResume(content::state::stateFolder(), *m_remembered);
    } catch (const content::Failure &) {
        // A read-only or full disk: this run still continues from it.
    }
}

bool ReaderMemory::caretMarked()
{
    return m_chapter != 0
        && content::BookmarkStore(content::state::dataFolder())
               .find(passageKey(*m_parts.chapter, m_chapter, m_parts.chapter->selStart()))
               .has_value();
}

void ReaderMemory::toggleBookmark()
{
    if (m_chapter == 0)
        return;
    richtext::RichEdit &view = *m_parts.chapter;
    const int caret = view.selStart();
    // Built in the same way as in caretMarked(), so both agree on which passage the caret is in.
    const content::PassageKey key = passageKey(view, m_chapter, caret);
    content::BookmarkStore store(content::state::dataFolder());
    try {
        if (const std::optional<content::Bookmark> mark = store.find(key))
            store.remove(mark->at);
        else
            store.add({key, passageWords(view, caret)});
    } catch (const content::Failure &failure) {
        throw content::Failure(QStringLiteral("نشانه ذخیره نشد.\n") + failure.message());
    }
}

} // namespace app
