#pragma once
// Looks shared by the text controls of the skinned windows.

#include <QColor>
#include <QFont>
#include <Qt>

class QListWidget;
class QTextEdit;
class QWidget;

namespace app {

// The paper colour of the lists, the chapter view and the find and search
// boxes, and the ink and marking that go with it.
inline const QColor kPaper(255, 255, 236);
inline const QColor kInk(0, 0, 0);
inline const QColor kFadedInk(128, 128, 118); // placeholder and disabled text
inline const QColor kMarking(48, 96, 160);    // a selection, with paper-coloured text

// The book's body font as the windows declare it: "B Zar", 13 pixels high,
// which resolves to the embedded Naskh face.
QFont bodyFont(bool bold = false);
// Paper with its own ink and selection colours, in every colour group: the
// desktop's palette may be dark, and its light text on this paper would not
// read. Set roles stay as they are when the desktop palette changes later.
void paintPaper(QWidget *control);
// A chapter as the reader shows it and as the print document holds it: in the
// body font on paper (the control is read-only and right to left by itself).
void setChapterLook(QTextEdit *view);
// Every item of the list is `height` pixels high, whatever its font; the list
// then need not measure each item to lay them out. The same delegate paints
// an item's leading run (below) isolated.
void setItemHeight(QListWidget *list, int height);

// Item data: how many leading characters of the item's text are painted as a
// run of their own direction (between FSI and PDI), so that a left-to-right
// word at the start of a right-to-left line neither takes the numbers after
// it along nor moves to the other end. The item's text itself is unchanged.
inline constexpr int kIsolatedLeadRole = Qt::UserRole + 1;

} // namespace app
