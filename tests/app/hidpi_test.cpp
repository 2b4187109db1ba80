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

class HiDpiTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void pictureForTheScreen_data();
    void pictureForTheScreen();

private:
    ScratchBase m_scratch;
    qreal m_ratio = 1;
};

void HiDpiTest::initTestCase()
{
    // The run's set-up is what the cases are about: make sure it took.
    m_ratio = qEnvironmentVariable("QT_SCALE_FACTOR", QStringLiteral("1")).toDouble();
    QCOMPARE(QGuiApplication::primaryScreen()->devicePixelRatio(), m_ratio);
}

void HiDpiTest::pictureForTheScreen_data()
{
    QTest::addColumn<bool>("bookHasDense");
    QTest::newRow("book with a dense picture") << true;
    QTest::newRow("book without one") << false;
}

void HiDpiTest::pictureForTheScreen()
{
    QFETCH(bool, bookHasDense);
    std::vector<content::NewEntry> book{picture(QStringLiteral("image2"), {640, 480}, plainColour)};
    if (bookHasDense)
        book.push_back(picture(QStringLiteral("image2@2x"), {1280, 960}, denseColour));
    installPackage(book);
    BoxRecorder boxes;

    app::SkinnedWindow w(menuLike());
    w.Show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));

    const bool dense = bookHasDense && m_ratio > 1;
    const QPixmap shown = w.Image1->pixmap();
    QCOMPARE(shown.devicePixelRatio(), dense ? 2.0 : 1.0);
    QCOMPARE(shown.size(), dense ? QSize(1280, 960) : QSize(640, 480));
    QCOMPARE(w.size(), QSize(640, 480));
    QCOMPARE(w.Image1->geometry(), QRect(0, 0, 640, 480));
    // What reaches the screen: the window's own rendering, at its pixel ratio.
    const QImage painted = w.grab().toImage();
    QCOMPARE(painted.size(), (QSizeF(640, 480) * m_ratio).toSize());
    const QColor centre = painted.pixelColor(painted.rect().center());
    QVERIFY2(near(centre, dense ? denseColour : plainColour), qPrintable(centre.name()));
    QVERIFY(boxes.boxes.isEmpty());
    QCOMPARE(QDir(content::ScratchFolder()).entryList(QDir::Files), QStringList());
}

int main(int argc, char **argv)
{
    app::Application application(argc, argv);
    HiDpiTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "hidpi_test.moc"
