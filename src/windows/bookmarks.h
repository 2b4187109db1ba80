#pragma once
// The bookmarks window: the marked couplets in book order, each with its
// poem's heading and its first words; one opens in the reader, one can be
// removed. A couplet no longer found where it was marked says so.

#include "app/skin.h"
#include "content/bookstate.h"

#include <optional>
#include <vector>

class QLabel;
class QListWidget;

namespace richtext {
class RichEdit;
}

namespace windows {

class Tbookmarksf : public app::SkinnedWindow {
    Q_OBJECT
public:
    explicit Tbookmarksf(QWidget *parent = nullptr);

    QListWidget *ListBox1 = nullptr;
    app::HotSpot *Label1 = nullptr; // close
    app::HotSpot *Label2 = nullptr; // minimise
    app::HotSpot *Label3 = nullptr; // close, in the footer
    app::HotSpot *Label4 = nullptr; // open the selected bookmark
    app::HotSpot *Label5 = nullptr; // remove it
    QLabel *Label6 = nullptr;       // over the list when there is no bookmark
    // Chapters are loaded here to find the marked couplets; never shown.
    richtext::RichEdit *RichEdit1 = nullptr;

    // Shows the window modally; the bookmark chosen to be opened, if any.
    std::optional<content::PassageKey> choose();

    void openSelected();
    void removeSelected();
    void Label1Click();
    void Label2Click();
    void LabelMouseMove();
    void LabelMouseLeave();

    // What the window says when there is no bookmark.
    static QString emptyLine();
    // What a line says after its words when its couplet is not found.
    static QString notFoundMark();

protected:
    void FormShow() override;
    void FormKeyDown(int key, Qt::KeyboardModifiers shift) override;

private:
    void createControls();
    // Reads the bookmarks and lists them, each looked for in its chapter.
    void fill();
    void showWhetherEmpty();
    int selectedRow() const;

    std::vector<content::Bookmark> m_bookmarks;
    std::vector<bool> m_found;
    std::optional<content::PassageKey> m_chosen;
};

extern Tbookmarksf *bookmarksf;

} // namespace windows
