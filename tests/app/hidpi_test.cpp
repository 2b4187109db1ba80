// Windows on a dense screen (run once at scale 1 and once with
// QT_SCALE_FACTOR=2): the book's "@2x" picture is shown there with two device
// pixels per logical pixel, the plain one everywhere else and whenever the book
// has no dense picture; the window and its picture keep their logical size.

#include "app/application.h"
#include "app/skin.h"
#include "content/staging.h"
#include "fixture.h"

#include <QDir>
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
