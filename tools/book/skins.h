#pragma once
// The window pictures, for any book. Each paints its buttons exactly under
// the hot-spot rectangles of its window and frames the places where the
// window's controls sit; what is written on them comes from a Skin, so the
// Divan's pictures and those of another book are one drawing with other
// words. `scale` 2 paints the same picture with twice the pixels each way
// (device pixel ratio 2); the sizes below are logical.

#include <QImage>
#include <QRectF>
#include <QString>
#include <QStringList>
#include <vector>

class QPainter;

namespace skins {

// A button of the main menu's column: where the window's hot-spot sits and
// what the picture writes on it.
struct MenuEntry {
    QRectF rect;
    QString label;
    qreal pixelSize = 19;
};

// What the pictures of one book say. Lines left empty are not painted.
struct Skin {
    bool rightToLeft = true;
    QString title;           // the large gold lettering of the splash, the menu and the reader
    QString author;          // under the title on the splash; the menu's and the reader's title strip
    QStringList splashAbove; // small lines above the title medallion (a translator, say)
    QStringList splashBelow; // small lines under the author (an edition)
    QStringList motto;       // the menu's inscription panel: one or two lines
    QString readerMotto;     // the reader's footer line
    QString contentsHeading; // the reader's title strip, over the contents list
    QString searchHeading;   // the search window's heading
    QString find, print, close, search; // the reader's and the search window's buttons
    QImage cover;                       // the splash's medallion shows it when given
    std::vector<MenuEntry> menu;        // the main menu's entries, top to bottom, and its exit
    // The reader's remembering entries (continue, bookmarks, the fal), in a
    // row across the menu's page; none for a book without them.
    std::vector<MenuEntry> readerEntries;
    QString bookmarksHeading, open, remove; // the bookmarks window
};

// The words a window's buttons carry in a book's language: Persian for a
// right-to-left book, English otherwise.
struct Labels {
    QString contents, search, print, exit, find, printChapter, close, searchGo, contentsHeading,
        searchHeading;
    // The reader's remembering entries and the bookmarks window's buttons.
    QString continueReading, bookmarks, fal, open, remove;
};
const Labels &persianLabels();
const Labels &englishLabels();

// The main menu's hot-spots (left, top, width, height), which every book's
// menu paints its entries on.
namespace menu {
inline const QRectF contents(496, 128, 129, 49), find(496, 186, 129, 49), siteA(496, 248, 129, 49),
    siteB(496, 309, 129, 49), print(496, 376, 129, 49), close(604, 5, 33, 25), minimise(570, 6, 33, 25),
    exit(553, 443, 73, 25);
// Continue reading, the bookmarks and the fal: a row across the page between
// the title's medallion and the motto, from the right as Persian reads.
inline const QRectF continueReading(306, 274, 112, 36), bookmarks(186, 274, 112, 36), fal(66, 274, 112, 36);
} // namespace menu

// The menu's entries for a book: contents, search, a button for each site
// label that is not empty, print, exit.
std::vector<MenuEntry> menuEntries(const Labels &labels, const QString &siteA, const QString &siteB);

// The remembering entries for a book: continue, bookmarks, and the fal when
// the book names poems for it.
std::vector<MenuEntry> readerEntries(const Labels &labels, bool fal);

// A skin whose headings and buttons say `labels`; the book's own words
// (title, author, motto, menu) are for the caller to fill in.
Skin labelled(const Labels &labels);

// The Divan's own skin.
Skin divan();

QImage splash(const Skin &skin, int scale = 1);     // image1, 550 x 315
QImage mainMenu(const Skin &skin, int scale = 1);   // image2, 640 x 480
QImage search(const Skin &skin, int scale = 1);     // image3, 640 x 250
QImage reader(const Skin &skin, int scale = 1);     // image4, 800 x 600
QImage pageViewer(const Skin &skin, int scale = 1); // image5, 800 x 600
QImage bookmarks(const Skin &skin, int scale = 1);  // image6, 560 x 400

// The pictures in resource order (image1 ... image6).
using Painter = QImage (*)(const Skin &, int);
inline constexpr Painter kPainters[] = {splash, mainMenu, search, reader, pageViewer, bookmarks};
// The pictures the Divan carries, by number (imageK): it has no page for the
// page viewer, so no image5.
inline constexpr int kDivanPictures[] = {1, 2, 3, 4, 6};

// `image` as a baseline JPEG (the kind the picture control is asked to
// read), the same bytes for the same image. Throws std::runtime_error.
QByteArray baselineJpeg(const QImage &image);

// The program's icon: the main menu's gold rosette on a lapis tile, drawn on
// a `size` square from (0, 0), so that a picture and a scalable drawing of it
// are one figure.
void emblem(QPainter &p, qreal size);
QImage emblem(int pixels);

} // namespace skins
