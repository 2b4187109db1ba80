#pragma once
// The whole-book search window: one list line per hit of a text in every
// chapter, and a double-click that opens a hit selected in the reader.

#include "app/skin.h"
#include "content/booksearch.h"

#include <QString>

class QLineEdit;
class QListWidget;

namespace richtext {
class RichEdit;
}

namespace windows {

// The hit table and the titles live with the search itself; the window and
// the reader read them under these names.
using content::ChapterTitles;
using content::SearchResults;
using content::Tser_table;

class Tsearchf : public app::SkinnedWindow {
    Q_OBJECT
public:
    explicit Tsearchf(QWidget *parent = nullptr);

    // The hit last opened from the result list; 0 until one is.
    qint32 HitStart = 0;
    qint32 HitLength = 0;
    qint32 HitChapter = 0;
    // The hits the last search stored, records 1 to HitCount of
    // SearchResults; SearchRun counts the searches, so the reader knows
    // when the hits it walks were replaced.
    int HitCount = 0;
    int SearchRun = 0;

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
    // The window's name after a search: "جستجو — ۴۳۰ نتیجه", "۱۰۰۰+" when
    // the search was cut at the table's capacity.
    static QString countedName(int hits, bool cut);

protected:
    void FormShow() override;
    void FormKeyDown(int key, Qt::KeyboardModifiers shift) override;

private:
    void createControls();
    void connectHandlers();
};

extern Tsearchf *searchf;

} // namespace windows
