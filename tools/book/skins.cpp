#include "skins.h"

#include "ornament.h"

#include <QBuffer>
#include <QImageWriter>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <stdexcept>

namespace skins {

namespace {

// Hot-spots and controls of the windows (left, top, width, height); the
// main menu's are in skins.h.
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
    closeBottom(710, 565, 65, 28), print(32, 555, 80, 28), readingView(4, 5, 32, 28);
}
namespace page {
const QRectF view(47, 66, 706, 481), close(761, 4, 33, 29), minimise(727, 4, 33, 28),
    closeBottom(700, 565, 57, 28);
}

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

// The size at which `s` fits `width`: `pixelSize`, or smaller for a long
// line, so that another book's longer words stay on their plate.
qreal fitted(const QString &s, qreal pixelSize, qreal width, bool bold = true)
{
    qreal size = pixelSize;
    while (size > 8) {
        QPainterPath path;
        path.addText(0, 0, amiri(size, bold), s);
        if (path.boundingRect().width() <= width)
            break;
        size -= 0.5;
    }
    return size;
}

void fittedGoldText(QPainter &p, const QRectF &r, const QString &s, qreal pixelSize, qreal outline)
{
    if (!s.isEmpty())
        goldText(p, r, s, amiri(fitted(s, pixelSize, r.width() * 0.84), true), outline);
}

void fittedText(QPainter &p, const QRectF &r, const QString &s, qreal pixelSize, bool bold, const QColor &c,
                bool rightToLeft = true)
{
    if (!s.isEmpty())
        text(p, r, s, amiri(fitted(s, pixelSize, r.width() - 8, bold), bold), c,
             rightToLeft ? Qt::RightToLeft : Qt::LeftToRight);
}

void button(QPainter &p, const QRectF &r, const QString &label, qreal pixelSize)
{
    cartouche(p, r, label, fitted(label, pixelSize, r.width() * 0.74));
}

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

// A footer strip along the bottom with a gold rule over it.
void footerStrip(QPainter &p, const QRectF &footer)
{
    p.fillRect(footer, lapisDeep());
    edgeRules(p, footer, footer.top() + 0.75, 2.75);
}

void windowButtons(QPainter &p, const QRectF &close, const QRectF &minimise)
{
    glyphButton(p, close, Glyph::Close);
    glyphButton(p, minimise, Glyph::Minimise);
}

// Continue reading, the bookmarks and the fal on the main menu's page.
void readerEntries(QPainter &p, const Skin &skin)
{
    for (const MenuEntry &e : skin.readerEntries)
        button(p, e.rect, e.label, e.pixelSize);
}

void lachakToranjField(QPainter &p, const QRectF &field, const QRectF &medallion, qreal corner)
{
    for (int c = 0; c < 4; ++c)
        lachak(p, field, c, corner);
    toranj(p, medallion, true);
}

// The cover inside `box`, whole and centred, in a double gold frame.
void coverPlate(QPainter &p, const QRectF &box, const QImage &cover)
{
    QSizeF size = cover.size();
    size.scale(box.size(), Qt::KeepAspectRatio);
    const QRectF r(box.center() - QPointF(size.width() / 2, size.height() / 2), size);
    p.save();
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawImage(r, cover);
    p.restore();
    doubleRule(p, r.adjusted(-3, -3, 3, 3), 3);
}

} // namespace

const Labels &persianLabels()
{
    static const Labels labels{
        QStringLiteral("فهرست و متن"),   QStringLiteral("جستجو"),        QStringLiteral("چاپ کتاب"),
        QStringLiteral("خروج"),          QStringLiteral("یافتن"),        QStringLiteral("چاپ"),
        QStringLiteral("بستن"),          QStringLiteral("جستجو"),        QStringLiteral("فهرست"),
        QStringLiteral("جستجو در کتاب"), QStringLiteral("ادامهٔ خواندن"), QStringLiteral("نشانه‌ها"),
        QStringLiteral("فال"),           QStringLiteral("گشودن"),        QStringLiteral("پاک کردن")};
    return labels;
}

const Labels &englishLabels()
{
    static const Labels labels{QStringLiteral("Contents"),   QStringLiteral("Search"),
                               QStringLiteral("Print book"), QStringLiteral("Exit"),
                               QStringLiteral("Find"),       QStringLiteral("Print"),
                               QStringLiteral("Close"),      QStringLiteral("Search"),
                               QStringLiteral("Contents"),   QStringLiteral("Search the book"),
                               QStringLiteral("Continue"),   QStringLiteral("Bookmarks"),
                               QStringLiteral("By chance"),  QStringLiteral("Open"),
                               QStringLiteral("Remove")};
    return labels;
}

std::vector<MenuEntry> readerEntries(const Labels &labels, bool fal)
{
    std::vector<MenuEntry> entries{{menu::continueReading, labels.continueReading, 16},
                                   {menu::bookmarks, labels.bookmarks, 17}};
    if (fal)
        entries.push_back({menu::fal, labels.fal, 17});
    return entries;
}

std::vector<MenuEntry> menuEntries(const Labels &labels, const QString &siteA, const QString &siteB)
{
    std::vector<MenuEntry> entries{{menu::contents, labels.contents, 19}, {menu::find, labels.search, 20}};
    if (!siteA.isEmpty())
        entries.push_back({menu::siteA, siteA, 20});
    if (!siteB.isEmpty())
        entries.push_back({menu::siteB, siteB, 20});
    entries.push_back({menu::print, labels.print, 19});
    entries.push_back({menu::exit, labels.exit, 15});
    return entries;
}

Skin labelled(const Labels &l)
{
    Skin s;
    s.contentsHeading = l.contentsHeading;
    s.searchHeading = l.searchHeading;
    s.find = l.find;
    s.print = l.printChapter;
    s.close = l.close;
    s.search = l.searchGo;
    s.bookmarksHeading = l.bookmarks;
    s.open = l.open;
    s.remove = l.remove;
    return s;
}

Skin divan()
{
    const Labels &l = persianLabels();
    Skin s = labelled(l);
    s.title = QStringLiteral("دیوان حافظ");
    s.author = QStringLiteral("خواجه شمس‌الدین محمد حافظ شیرازی");
    s.splashAbove = {QStringLiteral("با ترجمهٔ انگلیسی ویلبرفورس کلارک")};
    s.splashBelow = {QStringLiteral("به تصحیح محمد قزوینی و قاسم غنی")};
    s.motto = {QStringLiteral("الا یا ایها الساقی ادر کاسا و ناولها"),
               QStringLiteral("که عشق آسان نمود اول ولی افتاد مشکل‌ها")};
    s.readerMotto = QStringLiteral("هر آن که جانب اهل وفا نگه دارد   ٭   خداش در همه حال از بلا نگه دارد");
    s.contentsHeading = QStringLiteral("فهرست غزل‌ها");
    s.searchHeading = QStringLiteral("جستجو در دیوان");
    s.menu = menuEntries(l, QStringLiteral("گنجور"), QStringLiteral("کتابخانهٔ پرسئوس"));
    s.readerEntries = readerEntries(l, true);
    s.readerEntries.back().label = QStringLiteral("فال حافظ"); // the Divan's fal has its poet's name
    return s;
}

QImage splash(const Skin &skin, int scale)
{
    Picture picture(550, 315, 1, scale);
    QPainter &p = picture.p;
    const QRectF all = picture.rect();
    illuminatedBorder(p, all, 16);
    const QRectF field = all.adjusted(24, 24, -24, -24);
    // With a cover the medallion makes room for it on the side the text
    // ends on.
    QRectF words(130, 0, 290, 0);
    if (!skin.cover.isNull()) {
        const QRectF coverBox = skin.rightToLeft ? QRectF(52, 48, 150, 219) : QRectF(348, 48, 150, 219);
        for (int c = 0; c < 4; ++c)
            lachak(p, field, c, 66);
        words.moveLeft(skin.rightToLeft ? 218 : 42);
        toranj(p, QRectF(words.left(), 82, words.width(), 132), true);
        coverPlate(p, coverBox, skin.cover);
    } else {
        lachakToranjField(p, field, QRectF(130, 82, 290, 132), 66);
    }
    fittedGoldText(p, QRectF(words.left(), 88, words.width(), 110), skin.title, 62, 1.6);
    fittedText(p, QRectF(words.left(), 222, words.width(), 30), skin.author, 17, true, goldLight());
    // One line of each fits; fittedText passes over an empty one.
    fittedText(p, QRectF(words.left(), 250, words.width(), 24), skin.splashBelow.value(0), 14, false, gold());
    fittedText(p, QRectF(words.left(), 40, words.width(), 26), skin.splashAbove.value(0), 13, false, gold());
    return picture.image;
}

QImage mainMenu(const Skin &skin, int scale)
{
    Picture picture(640, 480, 2, scale);
    QPainter &p = picture.p;
    titleStrip(p, 640, 36);
    fittedText(p, QRectF(140, 2, 360, 32), skin.author, 17, true, goldLight());

    // The page: lachak and toranj around the title, the motto beneath.
    const QRectF page(8, 44, 468, 428);
    illuminatedBorder(p, page, 14);
    const QRectF field = page.adjusted(22, 22, -22, -22);
    lachakToranjField(p, field, QRectF(72, 120, 340, 150), 72);
    fittedGoldText(p, QRectF(72, 128, 340, 118), skin.title, 70, 1.7);
    readerEntries(p, skin);
    // The motto (the Divan's opening couplet) in an inscription panel.
    if (!skin.motto.isEmpty()) {
        const QRectF panel(66, 314, 352, 76);
        p.fillRect(panel, QColor(0x0c, 0x16, 0x3d, 215));
        doubleRule(p, panel.adjusted(3, 3, -3, -3), 3);
        if (skin.motto.size() == 1) {
            fittedText(p, QRectF(40, 318, 404, 64), skin.motto[0], 19, true, goldLight());
        } else {
            fittedText(p, QRectF(40, 318, 404, 32), skin.motto[0], 19, true, goldLight());
            fittedText(p, QRectF(40, 350, 404, 32), skin.motto[1], 19, true, goldLight());
        }
    }

    // The button column.
    const QRectF column(486, 44, 148, 428);
    p.fillRect(column, QColor(0x0c, 0x16, 0x3d, 200));
    doubleRule(p, column.adjusted(3, 3, -3, -3), 3);
    shamseh(p, QPointF(column.center().x(), 86), 26, 16);
    scrollBand(p, QRectF(column.left() + 8, 433, column.width() - 16, 4));
    for (const MenuEntry &e : skin.menu)
        button(p, e.rect, e.label, e.pixelSize);
    windowButtons(p, menu::close, menu::minimise);
    return picture.image;
}

QImage bookmarks(const Skin &skin, int scale)
{
    Picture picture(560, 400, 6, scale);
    QPainter &p = picture.p;
    titleStrip(p, 560, 36);
    fittedGoldText(p, QRectF(300, 2, 170, 32), skin.bookmarksHeading, 20, 0.9);
    fittedText(p, QRectF(40, 2, 240, 32), skin.title, 17, true, goldLight());
    controlFrame(p, marks::list, 3);
    scrollBand(p, QRectF(140, 369, 140, 8));
    button(p, marks::open, skin.open, 18);
    button(p, marks::remove, skin.remove, 17);
    button(p, marks::closeBottom, skin.close, 16);
    windowButtons(p, marks::close, marks::minimise);
    return picture.image;
}

QImage search(const Skin &skin, int scale)
{
    Picture picture(640, 250, 3, scale);
    QPainter &p = picture.p;
    doubleRule(p, picture.rect().adjusted(5, 5, -5, -5), 3);
    fittedGoldText(p, QRectF(430, 16, 150, 48), skin.searchHeading, 25, 1.1);
    fittedGoldText(p, QRectF(24, 14, 180, 50), skin.title, 27, 1.1);
    // A tab in the frame's corner carries the window buttons.
    const QRectF tab(578, 2, 60, 30);
    p.setBrush(lapisDeep());
    p.setPen(QPen(goldBrush(tab), 1.3));
    p.drawRoundedRect(tab, 5, 5);
    controlFrame(p, find::edit);
    button(p, find::go, skin.search, 18);
    controlFrame(p, find::results);
    scrollBand(p, QRectF(14, 229, 612, 10));
    windowButtons(p, find::close, find::minimise);
    return picture.image;
}

QImage reader(const Skin &skin, int scale)
{
    Picture picture(800, 600, 4, scale);
    QPainter &p = picture.p;
    titleStrip(p, 800, 38);
    fittedGoldText(p, QRectF(560, 3, 150, 32), skin.contentsHeading, 19, 0.9);
    fittedText(p, QRectF(40, 3, 480, 32), skin.author, 16, true, goldLight());
    // Side margins with running scrolls; a footer strip for the buttons.
    scrollBand(p, QRectF(12, 52, 14, 496));
    scrollBand(p, QRectF(774, 52, 14, 496));
    footerStrip(p, QRectF(0, 557, 800, 43));

    controlFrame(p, book::list);
    controlFrame(p, book::view, 3);

    // Between the list and the chapter: title, find box, find button.
    const QRectF band(40, 180, 510, 56);
    scrollBand(p, QRectF(band.left(), band.center().y() - 4, band.width(), 8));
    const QRectF plate(band.center().x() - 110, band.top() + 4, 220, band.height() - 8);
    cartouche(p, plate, QString(), 0);
    fittedGoldText(p, plate, skin.title, 30, 1.1);
    shamseh(p, QPointF(band.left() + 14, band.center().y()), 11, 12);
    shamseh(p, QPointF(band.right() - 14, band.center().y()), 11, 12);
    controlFrame(p, book::edit);
    button(p, book::findNext, skin.find, 18);

    button(p, book::print, skin.print, 17);
    button(p, book::closeBottom, skin.close, 16);
    fittedText(p, QRectF(150, 562, 500, 34), skin.readerMotto, 15, false, gold(), skin.rightToLeft);
    windowButtons(p, book::close, book::minimise);
    // The hot-spot for the reading view (the chapter full screen): a window
    // button with the four corners of a page drawn outwards.
    glyphButton(p, book::readingView, Glyph::Corners);
    return picture.image;
}

QImage pageViewer(const Skin &skin, int scale)
{
    Picture picture(800, 600, 5, scale);
    QPainter &p = picture.p;
    titleStrip(p, 800, 38);
    fittedText(p, QRectF(40, 3, 640, 32), skin.title, 17, true, goldLight());
    scrollBand(p, QRectF(12, 52, 14, 496));
    scrollBand(p, QRectF(774, 52, 14, 496));
    footerStrip(p, QRectF(0, 557, 800, 43));
    controlFrame(p, page::view, 3);
    button(p, page::closeBottom, skin.close, 16);
    windowButtons(p, page::close, page::minimise);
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

QByteArray baselineJpeg(const QImage &image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpg");
    writer.setQuality(92);
    writer.setProgressiveScanWrite(false);
    writer.setOptimizedWrite(true);
    if (!writer.write(image))
        throw std::runtime_error("cannot encode a picture as JPEG: " + writer.errorString().toStdString());
    return bytes;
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
