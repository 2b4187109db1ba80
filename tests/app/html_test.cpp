// The page viewer: the page staged as 1.htm, shown modally in the embedded
// view and deleted once the viewer has closed; also from a program bound with
// bookpack, where the page comes out of the executable itself.

#include "windows_fixture.h"

#include "content/failure.h"
#include "content/staging.h"
#include "windows/html.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBrowser>
#include <QTimer>

using windows::htmlf;

namespace {

// The escaped bytes are the UTF-8 form of the word the tests read back as حافظ. The space after
// \xb8 matters: a hex digit there would be taken into the escape.
const QByteArray kPage = "<html><head><meta charset=\"utf-8\"></head>"
                         "<body><p>\xd8\xad\xd8\xa7\xd9\x81\xd8\xb8 of Shiraz</p></body></html>";

// What the viewer showed while it was open.
struct Seen {
    // These values are taken while the viewer is open, since the page file is gone and the window
    // hidden once OpenPage returns.
    bool visible = false;
    QSize size;
    bool pageOnDisk = false;
    bool background = false;
    QString text;
};

// Opens the page and, inside the modal display, records what shows and
// closes the viewer with its close hot-spot.
Seen openAndClose()
{
    Seen seen;
    // Queued before OpenPage, which blocks until the viewer closes; the modal event loop then runs
    // it. Capturing seen by reference works because this function cannot return before that.
    QTimer::singleShot(0, [&seen] {
        seen.visible = htmlf->isVisible();
        seen.size = htmlf->size();
        seen.pageOnDisk = QFile::exists(content::ScratchFile(u"1.htm"));
        seen.background = !htmlf->Image1->pixmap().isNull();
        seen.text = htmlf->WebBrowser1->toPlainText();
        // Has to come last: it closes the viewer, and that is what lets OpenPage return.
        QTest::mouseClick(htmlf->Label3, Qt::LeftButton);
    });
    htmlf->OpenPage();
    return seen;
}

class PageViewerTest : public winfixture::WindowsTest {};

TEST_F(PageViewerTest, ShowsThePageAndDeletesItAfterClosing)
{
    // The variable marks the bound copy, which must show the book in its own executable, so tests
    // that install a book stay out of it.
    if (qEnvironmentVariableIsSet("HAFEZ_BOUND_PROGRAM"))
        GTEST_SKIP() << "run by the unbound test program";
    open({.chapters = {QStringLiteral("one")}, .page = kPage});
    const Seen seen = openAndClose();
    EXPECT_TRUE(seen.visible);
    EXPECT_EQ(seen.size, QSize(800, 600));
    EXPECT_TRUE(seen.pageOnDisk);
    EXPECT_TRUE(seen.background);
    EXPECT_EQ(seen.text.trimmed(), QStringLiteral("حافظ of Shiraz"));
    EXPECT_FALSE(htmlf->isVisible());
    EXPECT_FALSE(QFile::exists(content::ScratchFile(u"1.htm")));
    EXPECT_TRUE(takeBoxes().empty());
}

// OpenPage throws to its caller when the book has no page, and the window stays hidden.
TEST_F(PageViewerTest, AMissingPageStopsBeforeTheViewerShows)
{
    if (qEnvironmentVariableIsSet("HAFEZ_BOUND_PROGRAM"))
        GTEST_SKIP() << "run by the unbound test program";
    // No page is given, so the package lacks first1.
    open({.chapters = {QStringLiteral("one")}});
    try {
        htmlf->OpenPage();
        ADD_FAILURE() << "no failure";
    } catch (const content::Failure &failure) {
        // Caught here and not by the error box, so the message has no full stop added.
        EXPECT_EQ(failure.message(), QStringLiteral("Resource first1 not found"));
    }
    EXPECT_FALSE(htmlf->isVisible());
}

// Unlike a missing page, a missing background does not stop OpenPage: the failure becomes one
// error box and the viewer opens at its usual size.
TEST_F(PageViewerTest, AMissingBackgroundIsReportedAndThePageStillShows)
{
    if (qEnvironmentVariableIsSet("HAFEZ_BOUND_PROGRAM"))
        GTEST_SKIP() << "run by the unbound test program";
    open({.chapters = {QStringLiteral("one")}, .pictures = false, .page = kPage});
    const Seen seen = openAndClose();
    EXPECT_TRUE(seen.visible);
    EXPECT_EQ(seen.size, QSize(800, 600));
    EXPECT_FALSE(seen.background);
    EXPECT_EQ(seen.text.trimmed(), QStringLiteral("حافظ of Shiraz"));
    const auto boxes = takeBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].kind, app::BoxKind::Error);
    EXPECT_EQ(boxes[0].text, QStringLiteral("Resource image5 not found."));
    EXPECT_FALSE(QFile::exists(content::ScratchFile(u"1.htm")));
}

// The viewer's keys: no key rule of its own, so Enter and Space both press a
// focused hot-spot, and Escape closes it as its close marks do.
TEST_F(PageViewerTest, KeysOfThePageViewer)
{
    if (qEnvironmentVariableIsSet("HAFEZ_BOUND_PROGRAM"))
        GTEST_SKIP() << "run by the unbound test program";
    // focus is the object name of the widget that gets the key; closes tells whether that key
    // alone must hide the viewer.
    const struct {
        const char *name;
        const char *focus;
        Qt::Key key;
        bool closes;
    } cases[] = {
        {"Escape in the page closes", "WebBrowser1", Qt::Key_Escape, true},
        {"Escape on the minimise mark closes", "Label2", Qt::Key_Escape, true},
        {"Space on the close mark closes", "Label3", Qt::Key_Space, true},
        {"Enter on the close mark closes", "Label1", Qt::Key_Return, true},
        {"a letter on the close mark does nothing", "Label1", Qt::Key_A, false},
    };
    open({.chapters = {QStringLiteral("one")}, .page = kPage});
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        bool closedByKey = false;
        QTimer::singleShot(0, [&] {
            auto *focus = htmlf->findChild<QWidget *>(QString::fromLatin1(c.focus));
            // Keyboard focus takes effect only in an active window, so the key waits for
            // activation.
            if (focus && QTest::qWaitForWindowActive(htmlf)) {
                focus->setFocus(Qt::TabFocusReason);
                QTest::keyClick(focus, c.key);
            }
            // Read before the Close below, which would hide the viewer in every case and blur the
            // result.
            closedByKey = !htmlf->isVisible();
            // Needed for a key that closes nothing, such as the letter A: without it OpenPage
            // would not return.
            htmlf->Close();
        });
        htmlf->OpenPage();
        EXPECT_EQ(closedByKey, c.closes);
        EXPECT_FALSE(QFile::exists(content::ScratchFile(u"1.htm")));
    }
    EXPECT_TRUE(takeBoxes().empty());

    // Tab is pressed four times from the page. The last press lands on the page again, so the
    // three hot-spots and the page form a closed ring.
    QStringList order;
    QTimer::singleShot(0, [&order] {
        htmlf->WebBrowser1->setFocus(Qt::TabFocusReason);
        for (int i = 0; i < 4; ++i) {
            // The key goes to whichever widget holds the focus now, so each press continues from
            // where the last one ended.
            QTest::keyClick(htmlf->focusWidget(), Qt::Key_Tab);
            order << htmlf->focusWidget()->objectName();
        }
        htmlf->Close();
    });
    htmlf->OpenPage();
    EXPECT_EQ(order, (QStringList{"Label3", "Label2", "Label1", "WebBrowser1"}));
}

// The two tests of this fixture work as a pair: one binds a book to a copy of this program and
// starts it, the other runs inside that copy.
class BoundProgram : public winfixture::WindowsTest {};

// Runs inside the bound copy of this program: the book is the one the
// executable carries, nothing installed.
TEST_F(BoundProgram, ShowsThePageCarriedByTheExecutable)
{
    if (!qEnvironmentVariableIsSet("HAFEZ_BOUND_PROGRAM"))
        GTEST_SKIP() << "only inside the bound program";
    // No book is installed first, so the page and background can only come from the executable.
    createWindows();
    const Seen seen = openAndClose();
    EXPECT_TRUE(seen.visible);
    EXPECT_TRUE(seen.pageOnDisk);
    EXPECT_TRUE(seen.background);
    EXPECT_EQ(seen.text.trimmed(), QStringLiteral("حافظ of Shiraz"));
    EXPECT_FALSE(QFile::exists(content::ScratchFile(u"1.htm")));
    EXPECT_TRUE(takeBoxes().empty());
}

// ASSERT needs a function returning void, and it leaves only this helper: the calling test is
// marked as failed but goes on.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(file.write(bytes), bytes.size());
}

// Goes through build, bind and run. Each of the first two must succeed before the next starts, and
// the tool's output is printed on failure.
TEST_F(BoundProgram, BookpackBindsAPageTheViewerShows)
{
    // Also keeps a bound copy from binding and starting another one.
    if (qEnvironmentVariableIsSet("HAFEZ_BOUND_PROGRAM"))
        GTEST_SKIP() << "run by the unbound test program";
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString bookDir = dir.filePath(QStringLiteral("book"));
    ASSERT_TRUE(QDir().mkpath(bookDir + QStringLiteral("/chapters")));
    writeFile(bookDir + QStringLiteral("/chapters/1.rtf"), winfixture::rtfChapter(QStringLiteral("one")));
    writeFile(bookDir + QStringLiteral("/contents.txt"), "1.\tone\r\n");
    writeFile(bookDir + QStringLiteral("/image5.jpg"), testing_shell::jpeg({800, 600}, QColor(0x402030)));
    // The file's base name is the resource name the viewer asks for, first1; image5 above matches
    // its background in the same way.
    writeFile(bookDir + QStringLiteral("/first1.htm"), kPage);

    const QString package = dir.filePath(QStringLiteral("book.pkg"));
    const QString program = dir.filePath(QStringLiteral("bound"));
    // Returns the exit code together with the output, standard error included. A crash counts as
    // -1, so it cannot pass for success.
    auto run = [](const QString &command, const QStringList &arguments,
                  const QProcessEnvironment &environment = QProcessEnvironment::systemEnvironment()) {
        QProcess process;
        process.setProcessEnvironment(environment);
        process.setProcessChannelMode(QProcess::MergedChannels);
        process.start(command, arguments);
        process.waitForFinished(60000);
        return std::pair(process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
                         QString::fromLocal8Bit(process.readAll()));
    };
    auto [built, buildLog] = run(QStringLiteral(HAFEZ_BOOKPACK),
                                 {QStringLiteral("build"), bookDir, QStringLiteral("-o"), package});
    ASSERT_EQ(built, 0) << buildLog.toStdString();
    // Binds the very program that is running now, so the copy contains the test that the filter
    // below picks.
    auto [bound, bindLog] = run(QStringLiteral(HAFEZ_BOOKPACK),
                                {QStringLiteral("bind"), QCoreApplication::applicationFilePath(),
                                 package, QStringLiteral("-o"), program});
    ASSERT_EQ(bound, 0) << bindLog.toStdString();

    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Opens the inner test, which skips itself without this variable. It is set for the child
    // process only.
    environment.insert(QStringLiteral("HAFEZ_BOUND_PROGRAM"), QStringLiteral("1"));
    // Lets the child open its windows without a display.
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    auto [ran, runLog] = run(program, {QStringLiteral("--gtest_filter=BoundProgram.ShowsThePageCarriedByTheExecutable")},
                             environment);
    EXPECT_EQ(ran, 0) << runLog.toStdString();
    // The exit code alone proves too little: googletest also returns 0 when the test was skipped
    // or the filter matched nothing. This line appears only if one test ran and passed.
    EXPECT_TRUE(runLog.contains(QStringLiteral("[  PASSED  ] 1 test"))) << runLog.toStdString();
}

} // namespace
