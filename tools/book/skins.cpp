#include "skins.h"

#include "ornament.h"

#include <QPainter>
#include <QRadialGradient>

namespace skins {

namespace {

// Hot-spots and controls of the windows (left, top, width, height).
namespace menu {
const QRectF contents(496, 128, 129, 49), find(496, 186, 129, 49), siteA(496, 248, 129, 49),
    siteB(496, 309, 129, 49), print(496, 376, 129, 49), close(604, 5, 33, 25), minimise(570, 6, 33, 25),
    exit(553, 443, 73, 25);
// The reader's remembering entries, in a row across the page between the
// title's medallion and the couplet, from the right as Persian reads.
const QRectF continueReading(306, 274, 112, 36), bookmarks(186, 274, 112, 36), fal(66, 274, 112, 36);
} // namespace menu
namespace find {
const QRectF edit(220, 30, 127, 21), go(360, 24, 65, 33), close(610, 7, 25, 20), minimise(583, 6, 29, 25),
    results(20, 74, 601, 142);
}
namespace marks {
const QRectF close(522, 5, 33, 25), minimise(488, 5, 33, 25), list(20, 52, 520, 286), open(410, 352, 112, 36),
    remove(290, 352, 112, 36), closeBottom(38, 356, 80, 28);
}
namespace book {
const QRectF list(44, 57, 713, 112), view(45, 243, 711, 308), edit(569, 194, 141, 25),
    findNext(720, 192, 73, 33), close(761, 4, 33, 28), minimise(727, 4, 33, 28),
    closeBottom(710, 565, 65, 28), print(32, 555, 80, 28);
}

const QString divanTitle = QStringLiteral("دیوان حافظ");
const QString poetName = QStringLiteral("خواجه شمس‌الدین محمد حافظ شیرازی");

// A picture on its lapis ground, with an antialiased painter on it. Drawing
// is in the window's logical pixels; at `scale` 2 the image has twice as many
// pixels each way, for screens that show two device pixels per logical one.
struct Picture {
    Picture(int w, int h, quint32 seed, int scale)
        : image(w * scale, h * scale, QImage::Format_RGB32), size(w, h)
    {
        image.setDevicePixelRatio(scale);
        image.fill(Qt::black);
        p.begin(&image);
        p.setRenderHint(QPainter::Antialiasing);
        lapisGround(p, rect(), seed);
    }
    QRectF rect() const { return QRectF(QPointF(0, 0), size); }

    QImage image;
    QSizeF size;
    QPainter p;
};

// A gold rule across `strip` at `y`, and a thin dark one `inward` from it.
void edgeRules(QPainter &p, const QRectF &strip, qreal y, qreal inward)
{
    p.setPen(QPen(goldBrush(strip), 1.5));
    p.drawLine(QPointF(strip.left(), y), QPointF(strip.right(), y));
    p.setPen(QPen(goldDark(), 1));
    p.drawLine(QPointF(strip.left(), y + inward), QPointF(strip.right(), y + inward));
}

// A dark strip along the top with a gold rule under it.
void titleStrip(QPainter &p, qreal width, qreal height)
{
    const QRectF strip(0, 0, width, height);
    p.fillRect(strip, lapisDeep());
    QColor line = lapisLight();
    line.setAlpha(45);
    starLattice(p, strip, 24, line);
    edgeRules(p, strip, height - 0.75, -2.75);
}

void windowButtons(QPainter &p, const QRectF &close, const QRectF &minimise)
{
    glyphButton(p, close, Glyph::Close);
    glyphButton(p, minimise, Glyph::Minimise);
}

// Continue reading, the bookmarks and the fal on the main menu's page.
void readerEntries(QPainter &p)
{
    cartouche(p, menu::continueReading, QStringLiteral("ادامهٔ خواندن"), 16);
    cartouche(p, menu::bookmarks, QStringLiteral("نشانه‌ها"), 17);
    cartouche(p, menu::fal, QStringLiteral("فال حافظ"), 17);
}

void lachakToranjField(QPainter &p, const QRectF &field, const QRectF &medallion, qreal corner)
{
    for (int c = 0; c < 4; ++c)
        lachak(p, field, c, corner);
    toranj(p, medallion, true);
}

} // namespace

QImage splash(int scale)
{
    Picture picture(550, 315, 1, scale);
    QPainter &p = picture.p;
    const QRectF all = picture.rect();
    illuminatedBorder(p, all, 16);
    const QRectF field = all.adjusted(24, 24, -24, -24);
    lachakToranjField(p, field, QRectF(130, 82, 290, 132), 66);
    goldText(p, QRectF(130, 88, 290, 110), divanTitle, amiri(62, true), 1.6);
    text(p, QRectF(130, 222, 290, 30), poetName, amiri(17, true), goldLight());
    text(p, QRectF(130, 250, 290, 24), QStringLiteral("به تصحیح محمد قزوینی و قاسم غنی"), amiri(14), gold());
    text(p, QRectF(130, 40, 290, 26), QStringLiteral("با ترجمهٔ انگلیسی ویلبرفورس کلارک"), amiri(13), gold());
    return picture.image;
}

QImage mainMenu(int scale)
{
    Picture picture(640, 480, 2, scale);
    QPainter &p = picture.p;
    titleStrip(p, 640, 36);
    text(p, QRectF(140, 2, 360, 32), poetName, amiri(17, true), goldLight());

    // The page: lachak and toranj around the title, a couplet beneath.
    const QRectF page(8, 44, 468, 428);
    illuminatedBorder(p, page, 14);
    const QRectF field = page.adjusted(22, 22, -22, -22);
    lachakToranjField(p, field, QRectF(72, 120, 340, 150), 72);
    goldText(p, QRectF(72, 128, 340, 118), divanTitle, amiri(70, true), 1.7);
    readerEntries(p);
    // The opening couplet in an inscription panel.
    const QRectF panel(66, 314, 352, 76);
    p.fillRect(panel, QColor(0x0c, 0x16, 0x3d, 215));
    doubleRule(p, panel.adjusted(3, 3, -3, -3), 3);
    text(p, QRectF(40, 318, 404, 32), QStringLiteral("الا یا ایها الساقی ادر کاسا و ناولها"), amiri(19, true),
         goldLight());
    text(p, QRectF(40, 350, 404, 32),
         QStringLiteral("که عشق آسان نمود اول ولی افتاد مشکل‌ها"),
         amiri(19, true), goldLight());

    // The button column.
    const QRectF column(486, 44, 148, 428);
    p.fillRect(column, QColor(0x0c, 0x16, 0x3d, 200));
    doubleRule(p, column.adjusted(3, 3, -3, -3), 3);
    shamseh(p, QPointF(column.center().x(), 86), 26, 16);
    scrollBand(p, QRectF(column.left() + 8, 433, column.width() - 16, 4));
    cartouche(p, menu::contents, QStringLiteral("فهرست و متن"), 19);
    cartouche(p, menu::find, QStringLiteral("جستجو"), 20);
    cartouche(p, menu::siteA, QStringLiteral("گنجور"), 20);
    cartouche(p, menu::siteB, QStringLiteral("کتابخانهٔ پرسئوس"), 15.5);
    cartouche(p, menu::print, QStringLiteral("چاپ کتاب"), 19);
    cartouche(p, menu::exit, QStringLiteral("خروج"), 15);
    windowButtons(p, menu::close, menu::minimise);
    return picture.image;
}

QImage search(int scale)
{
    Picture picture(640, 250, 3, scale);
    QPainter &p = picture.p;
    doubleRule(p, picture.rect().adjusted(5, 5, -5, -5), 3);
    goldText(p, QRectF(430, 16, 150, 48), QStringLiteral("جستجو در دیوان"), amiri(25, true), 1.1);
    goldText(p, QRectF(24, 14, 180, 50), divanTitle, amiri(27, true), 1.1);
    // A tab in the frame's corner carries the window buttons.
    const QRectF tab(578, 2, 60, 30);
    p.setBrush(lapisDeep());
    p.setPen(QPen(goldBrush(tab), 1.3));
    p.drawRoundedRect(tab, 5, 5);
    controlFrame(p, find::edit);
    cartouche(p, find::go, QStringLiteral("جستجو"), 18);
    controlFrame(p, find::results);
    scrollBand(p, QRectF(14, 229, 612, 10));
    windowButtons(p, find::close, find::minimise);
    return picture.image;
}

QImage reader(int scale)
{
    Picture picture(800, 600, 4, scale);
    QPainter &p = picture.p;
    titleStrip(p, 800, 38);
    goldText(p, QRectF(560, 3, 150, 32), QStringLiteral("فهرست غزل‌ها"), amiri(19, true), 0.9);
    text(p, QRectF(40, 3, 480, 32), poetName, amiri(16, true), goldLight());
    // Side margins with running scrolls; a footer strip for the buttons.
    scrollBand(p, QRectF(12, 52, 14, 496));
    scrollBand(p, QRectF(774, 52, 14, 496));
    const QRectF footer(0, 557, 800, 43);
    p.fillRect(footer, lapisDeep());
    edgeRules(p, footer, footer.top() + 0.75, 2.75);

    controlFrame(p, book::list);
    controlFrame(p, book::view, 3);

    // Between the list and the chapter: title, find box, find button.
    const QRectF band(40, 180, 510, 56);
    scrollBand(p, QRectF(band.left(), band.center().y() - 4, band.width(), 8));
    const QRectF plate(band.center().x() - 110, band.top() + 4, 220, band.height() - 8);
    cartouche(p, plate, QString(), 0);
    goldText(p, plate, divanTitle, amiri(30, true), 1.1);
    shamseh(p, QPointF(band.left() + 14, band.center().y()), 11, 12);
    shamseh(p, QPointF(band.right() - 14, band.center().y()), 11, 12);
    controlFrame(p, book::edit);
    cartouche(p, book::findNext, QStringLiteral("یافتن"), 18);

    cartouche(p, book::print, QStringLiteral("چاپ"), 17);
    cartouche(p, book::closeBottom, QStringLiteral("بستن"), 16);
    text(p, QRectF(150, 562, 500, 34),
         QStringLiteral("هر آن که جانب اهل وفا نگه دارد   ٭   خداش در همه حال از بلا نگه دارد"), amiri(15),
         gold());
    windowButtons(p, book::close, book::minimise);
    return picture.image;
}

QImage bookmarks(int scale)
{
    Picture picture(560, 400, 6, scale);
    QPainter &p = picture.p;
    titleStrip(p, 560, 36);
    goldText(p, QRectF(300, 2, 170, 32), QStringLiteral("نشانه‌ها"), amiri(20, true), 0.9);
    text(p, QRectF(40, 2, 240, 32), divanTitle, amiri(17, true), goldLight());
    controlFrame(p, marks::list, 3);
    const QRectF footer(0, 346, 560, 54);
    scrollBand(p, QRectF(140, footer.center().y() - 4, 140, 8));
    cartouche(p, marks::open, QStringLiteral("گشودن"), 18);
    cartouche(p, marks::remove, QStringLiteral("پاک کردن"), 17);
    cartouche(p, marks::closeBottom, QStringLiteral("بستن"), 16);
    windowButtons(p, marks::close, marks::minimise);
    return picture.image;
}

} // namespace skins

namespace skins {

void emblem(QPainter &p, qreal size)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    // Drawn on a 64-unit square, so every size is the same figure.
    p.scale(size / 64, size / 64);
    const QRectF tile(2, 2, 60, 60);
    QRadialGradient ground(tile.center(), 42);
    ground.setColorAt(0, QColor(0x24, 0x3e, 0x8e));
    ground.setColorAt(0.6, lapis());
    ground.setColorAt(1, lapisDeep());
    p.setPen(QPen(gold(), 2.4)); // a plain colour: the scalable drawing keeps no gradient pens
    p.setBrush(ground);
    p.drawRoundedRect(tile, 10, 10);
    p.setPen(QPen(gold(), 1));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(tile.adjusted(4.5, 4.5, -4.5, -4.5), 7, 7);
    // The rosette that heads the main menu's button column.
    shamseh(p, tile.center(), 23, 12);
    p.restore();
}

QImage emblem(int pixels)
{
    QImage image(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    emblem(p, pixels);
    p.end();
    return image;
}

} // namespace skins
