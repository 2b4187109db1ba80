#pragma once
// What the reader remembers of a book between runs: where it stopped (the
// resume point, in the state folder) and the bookmarks (in the data folder).
// See statefiles.h for where they live and how they are read and written.
//
// A place in a chapter is kept as a passage (a couplet: see
// richtext/passages.h) by its index and a fingerprint of its text, so that a
// rebuilt program of the same book, whose positions may all have moved,
// still finds it.

#include <QString>

#include <optional>
#include <vector>

namespace content {

// The files' limits: a resume point is a few dozen bytes; a bookmark about a
// hundred, so the cap is a few thousand bookmarks, more than a reader makes.
inline constexpr qint64 kResumeFileCap = 4 * 1024;
inline constexpr qint64 kBookmarksFileCap = 512 * 1024;
inline constexpr int kBookmarksMax = 4000;
// A chapter number beyond this is not one of a book (the contents list's own
// limit); a passage index beyond this is not one of a chapter.
inline constexpr int kChapterMax = 100000;
inline constexpr int kPassageMax = 10000000;

struct PassageKey {
    int chapter = 0;     // 1-based
    int passage = 0;     // 0-based index among the chapter's passages
    QString fingerprint; // of the passage's text; empty when unknown
    bool operator==(const PassageKey &) const = default;
};

struct ResumePoint {
    PassageKey at;
    int textSize = 0; // the text's pixel size; 0 for the book's own
};

// The resume point in `folder`, or nothing (missing, damaged, oversized,
// foreign, a link).
std::optional<ResumePoint> loadResume(const QString &folder);
// Replaces it; the last writer wins. Throws Failure when it cannot be saved
// (the caller decides whether that is worth a word).
void saveResume(const QString &folder, const ResumePoint &point);

struct Bookmark {
    PassageKey at;
    QString words; // the passage's first words when it was marked
};

// Whether a bookmark kept at `mark` is on the passage `key` names: by the
// passage's fingerprint where both know one, since a bookmark made before the
// book was rebuilt may keep another index for the same couplet; else by its
// index. Never across chapters.
bool marksPassage(const PassageKey &mark, const PassageKey &key);

// The bookmarks of one book. Every change is merged into what the file holds
// at that moment, under a lock file, so two copies of the program marking at
// once both keep their marks.
class BookmarkStore {
public:
    explicit BookmarkStore(QString folder);

    // In book order (chapter, then passage). Nothing for a file that cannot
    // be trusted.
    std::vector<Bookmark> load() const;
    // The stored bookmark on the passage `key` names (marksPassage), if it
    // is marked.
    std::optional<Bookmark> find(const PassageKey &key) const;
    // Adds the bookmark (a bookmark on the same passage is replaced), or
    // removes the one at `at`; returns the bookmarks as they now are. Throws
    // Failure when the change cannot be saved: then nothing changed.
    std::vector<Bookmark> add(const Bookmark &bookmark);
    std::vector<Bookmark> remove(const PassageKey &at);

    QString filePath() const;

private:
    template <class Change>
    std::vector<Bookmark> change(Change &&apply);

    QString m_folder;
};

} // namespace content
