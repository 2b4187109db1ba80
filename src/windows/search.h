#pragma once
// The whole-book search window: one list line per hit of a text in every
// chapter, and a double-click that opens a hit selected in the reader.

#include "app/skin.h"

#include <QString>
#include <array>
#include <functional>
#include <vector>

class QLineEdit;
class QListWidget;

namespace richtext { class RichEdit; }

namespace windows {

struct Tser_table {
    qint32 Start = 0;    // character position of the hit in its chapter
    qint32 Length = 0;   // length of the search text
    qint32 Chapter = 0;  // chapter number
    QString Title;       // the chapter's contents line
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

extern SearchResultTable SearchResults;
extern ChapterTitleTable ChapterTitles;

struct BookSearchOutcome {
    int hits = 0;        // hits stored, at most SearchResultTable::kCapacity
    bool cut = false;    // the book holds more hits than were stored
};

// The whole-book search through the staging road: each chapter 1..chapterCount
// is staged into 5.rtf (left on disk), loaded into `scratch` and scanned with
// the reader's find, hits in chapter and then text order, never overlapping.
// Every stored hit goes to SearchResults and then to `listed`. Stops at the
// table's capacity. An empty text finds nothing. A chapter that cannot be
// staged throws; the hits stored before it stay stored and listed.
BookSearchOutcome searchBook(richtext::RichEdit &scratch, const QString &what, int chapterCount,
                             const std::function<void(const Tser_table &)> &listed);

class Tsearchf : public app::SkinnedWindow {
    Q_OBJECT
public:
    explicit Tsearchf(QWidget *parent = nullptr);

    // The hit last opened from the result list; 0 until one is.
    qint32 HitStart = 0;
    qint32 HitLength = 0;
    qint32 HitChapter = 0;

    QLineEdit *Edit1 = nullptr;
    app::HotSpot *Label4 = nullptr;
    app::HotSpot *Label1 = nullptr;
    app::HotSpot *Label2 = nullptr;
    QListWidget *ListBox1 = nullptr;
    richtext::RichEdit *RichEdit1 = nullptr;

    void Button1Click();
    void ListBox1DblClick();
    void Label1Click();
    void Label2Click();
    void Label4MouseMove();
    void Label4MouseLeave();

    // The message shown when a search was cut at the table's capacity.
    static QString cutMessage();

protected:
    void FormShow() override;
    void FormKeyDown(int key) override;

private:
    void createControls();
    void connectHandlers();
};

extern Tsearchf *searchf;

} // namespace windows
