#pragma once
// The whole-book search: every chapter in turn, hits in chapter and then text
// order, never overlapping, in the one position measure of the chapter text.
// No window code: the search window hands it chapters loaded into its hidden
// rich-text control, the benchmarks and tests may hand it any other source.

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <array>
#include <functional>
#include <vector>

namespace content {

struct Tser_table {
    qint32 Start = 0;   // character position of the hit in its chapter
    qint32 Length = 0;  // length of the hit: the book's span, not the search text's
    qint32 Chapter = 0; // chapter number
    QString Title;      // the chapter's contents line
};

// The hit table of the last search, records 1 to kCapacity. Records past
// the capacity do not exist: a search stores and lists at most kCapacity hits.
class SearchResultTable {
public:
    static constexpr int kCapacity = 1000;
    Tser_table &operator[](int record) { return m_records.at(std::size_t(record - 1)); }
    const Tser_table &operator[](int record) const { return m_records.at(std::size_t(record - 1)); }

private:
    std::array<Tser_table, kCapacity> m_records;
};

// Contents lines as the search window copied them at its last show, entries
// 1 to kCapacity; chapters beyond it have no title.
class ChapterTitleTable {
public:
    static constexpr int kCapacity = 100000;
    void assign(const QStringList &lines);
    QString operator[](int chapter) const;

private:
    std::vector<QString> m_titles;
};

// The tables the search window fills and the reader reads; they live for the
// whole run.
extern SearchResultTable SearchResults;
extern ChapterTitleTable ChapterTitles;

// Where the search reads its chapters from.
class ChapterSource {
public:
    virtual ~ChapterSource() = default;
    // Chapter n's text, in the positions the reader selects. The reference is
    // valid until the next call. Throws Failure when the chapter cannot be had.
    virtual const QString &chapterText(int n) = 0;
};

// Chapters taken the staging road: each is staged into the chapter scratch
// file, which is left on disk (after a search it holds the last chapter
// searched), and `load` is handed the bytes just written there, as the file
// holds them, and returns the text they hold. The bytes come from staging,
// not read back from the file: they are the same bytes. `load` may swap the
// buffer for one of its own, which the next staging then fills.
class StagedChapters : public ChapterSource {
public:
    using Loader = std::function<const QString &(QByteArray &bytes)>;
    // Ensures the scratch folder once for the whole search.
    explicit StagedChapters(Loader load);
    const QString &chapterText(int n) override;

private:
    Loader m_load;
    QString m_file;
    QByteArray m_bytes;
};

// The line of a chapter that holds a hit (for a poem, the line of verse):
// the text between the line breaks, paragraph ends or table cell boundaries
// around it, so a result can be shown with its context.
struct HitLine {
    QString text;
    int hitStart = 0; // the hit within `text`
    int hitLength = 0;
};

// A line longer than this many characters on either side of the hit is cut
// there (and marked with an ellipsis): a chapter of one long paragraph must
// not copy itself into every one of its hits.
constexpr int kHitLineContext = 120;

// The line of `text` around the hit [start, start + length), without the
// spaces at its ends.
HitLine hitLine(QStringView text, int start, int length);

struct BookSearchOutcome {
    int hits = 0;     // hits stored, at most SearchResultTable::kCapacity
    bool cut = false; // the book holds more hits than were stored
};

// Searches chapters 1..chapterCount of `source` for `what` with the reader's
// find. Every hit is stored in `results` (from record 1, titled from `titles`)
// and then handed to `listed` with the line that holds it. Stops at the
// table's capacity. An empty text,
// or one of only marks and spaces, finds nothing and reads no chapter. A
// chapter that cannot be read throws; the hits stored before it stay stored
// and listed.
BookSearchOutcome searchBook(ChapterSource &source, const QString &what, int chapterCount,
                             const ChapterTitleTable &titles, SearchResultTable &results,
                             const std::function<void(const Tser_table &, const HitLine &)> &listed);

} // namespace content
