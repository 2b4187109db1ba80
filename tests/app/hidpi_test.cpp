// Windows on a dense screen (run once at scale 1 and once with
// QT_SCALE_FACTOR=2): the book's "@2x" picture is shown there with two device
// pixels per logical pixel, the plain one everywhere else and whenever the book
// has no dense picture; the window and its picture keep their logical size.

#include "app/application.h"
#include "app/controls.h"
#include "app/skin.h"
#include "content/staging.h"
#include "fixture.h"

#include <QDir>
#include <QListWidget>
#include <QStyledItemDelegate>
#include <QTest>
#include <gtest/gtest.h>

using namespace testing_shell;

namespace {

const QColor plainColour(0, 160, 160), denseColour(200, 30, 30);

app::WindowTraits menuLike()
{
    return {.clientSize = {640, 480},
            .picture = QStringLiteral("image2"),
            .scratchName = QStringLiteral("2.jpg"),
            .pictureRect = {0, 0, 640, 480}};
}

bool near(QColor a, QColor b)
{
    return qAbs(a.red() - b.red()) < 12 && qAbs(a.green() - b.green()) < 12 && qAbs(a.blue() - b.blue()) < 12;
}

} // namespace

TEST(HiDpi, PictureForTheScreen)
{
    // The run's set-up is what the cases are about: make sure it took.
    const qreal ratio = qEnvironmentVariable("QT_SCALE_FACTOR", QStringLiteral("1")).toDouble();
    ASSERT_EQ(QGuiApplication::primaryScreen()->devicePixelRatio(), ratio);
    for (const bool bookHasDense : {true, false}) {
        SCOPED_TRACE(bookHasDense ? "book with a dense picture" : "book without one");
        ScratchBase scratch;
        std::vector<content::NewEntry> book{picture(QStringLiteral("image2"), {640, 480}, plainColour)};
        if (bookHasDense)
            book.push_back(picture(QStringLiteral("image2@2x"), {1280, 960}, denseColour));
        installPackage(book);
        BoxRecorder boxes;

        app::SkinnedWindow w(menuLike());
        w.Show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));

        const bool dense = bookHasDense && ratio > 1;
        const QPixmap shown = w.Image1->pixmap();
        EXPECT_EQ(shown.devicePixelRatio(), dense ? 2.0 : 1.0);
        EXPECT_EQ(shown.size(), dense ? QSize(1280, 960) : QSize(640, 480));
        EXPECT_EQ(w.size(), QSize(640, 480));
        EXPECT_EQ(w.Image1->geometry(), QRect(0, 0, 640, 480));
        // What reaches the screen: the window's own rendering, at its pixel ratio.
        const QImage painted = w.grab().toImage();
        EXPECT_EQ(painted.size(), (QSizeF(640, 480) * ratio).toSize());
        const QColor centre = painted.pixelColor(painted.rect().center());
        EXPECT_TRUE(near(centre, dense ? denseColour : plainColour)) << centre.name().toStdString();
        EXPECT_TRUE(boxes.boxes.isEmpty());
        EXPECT_EQ(QDir(content::ScratchFolder()).entryList(QDir::Files), QStringList());
    }
}

// The lists keep each row they draw as a picture and draw it again from
// there; what reaches the screen must be the very pixels the style draws in
// place: repeated rows, a selected one, one with an isolated lead, drawn once
// and again from the pictures.
TEST(HiDpi, ListRowsDrawnFromTheirPicturesMatchTheStyle)
{
    const qreal ratio = qEnvironmentVariable("QT_SCALE_FACTOR", QStringLiteral("1")).toDouble();
    const QString gap(21, QLatin1Char(' '));
    const QString first = QStringLiteral("1.\tاي صبا نکهتي از کوي فلاني به من آر");
    const QString second = QStringLiteral("57.\tشب تاريک و بيم موج و گردابي چنين هايل");
    const QStringList texts{QStringLiteral("از") + gap + first, QStringLiteral("از") + gap + first,
                            QStringLiteral("از") + gap + first, QStringLiteral("از") + gap + second,
                            QStringLiteral("Saki") + gap + second};
    // The style's own drawing, in the same row height; the isolated lead is
    // written into the text.
    class PlainRows : public QStyledItemDelegate {
    public:
        using QStyledItemDelegate::QStyledItemDelegate;
        QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override
        {
            return {QStyledItemDelegate::sizeHint(option, index).width(), 22};
        }
    };
    const auto make = [&](QListWidget &list, bool kept) {
        list.setGeometry(20, 20, 601, 142);
        list.setLayoutDirection(Qt::RightToLeft);
        list.setFont(app::bodyFont());
        app::paintPaper(&list);
        if (kept) {
            app::setItemHeight(&list, 22);
        } else {
            list.setItemDelegate(new PlainRows(&list));
            list.setUniformItemSizes(true);
        }
        for (const QString &text : texts) {
            const bool lead = text.startsWith(QLatin1String("Saki"));
            auto *item = new QListWidgetItem(
                lead && !kept ? QChar(0x2068) + text.first(4) + QChar(0x2069) + text.sliced(4) : text);
            if (lead && kept)
                item->setData(app::kIsolatedLeadRole, 4);
            list.addItem(item);
        }
        list.setCurrentRow(1);
        list.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&list));
    };
    // Into the two formats a window's backing store takes.
    QImage::Format format = QImage::Format_ARGB32_Premultiplied;
    const auto drawn = [&](QListWidget &list) {
        QImage image((QSizeF(list.size()) * ratio).toSize(), format);
        image.setDevicePixelRatio(ratio);
        image.fill(Qt::black);
        list.render(&image);
        return image;
    };
    QListWidget plain, kept;
    make(plain, false);
    make(kept, true);
    for (const QImage::Format f : {QImage::Format_ARGB32_Premultiplied, QImage::Format_RGB32}) {
        SCOPED_TRACE(f == QImage::Format_RGB32 ? "RGB32" : "ARGB32 premultiplied");
        format = f;
        kept.setCurrentRow(1);
        plain.setCurrentRow(1);
        const QImage expected = drawn(plain);
        EXPECT_EQ(drawn(kept), expected) << "drawn the first time";
        EXPECT_EQ(drawn(kept), expected) << "drawn again from the pictures";
        kept.setCurrentRow(3);
        plain.setCurrentRow(3);
        EXPECT_EQ(drawn(kept), drawn(plain)) << "another row selected";
    }
}
