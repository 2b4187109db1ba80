// The page viewer: the page staged as 1.htm, shown modally in the embedded
// view and deleted once the viewer has closed; also from a program bound with
// bookpack, where the page comes out of the executable itself.

#include "windows_fixture.h"

#include "content/failure.h"
#include "content/staging.h"
#include "windows/html.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPixmap>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBrowser>
#include <QTextCursor>
#include <QTimer>
#include <QUrl>
#include <atomic>
#include <chrono>
#include <fcntl.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

using windows::htmlf;

namespace {

const QByteArray kPage = "<html><head><meta charset=\"utf-8\"></head>"
                         "<body><p>\xd8\xad\xd8\xa7\xd9\x81\xd8\xb8 of Shiraz</p></body></html>";

// What the viewer showed while it was open.
struct Seen {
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
    QTimer::singleShot(0, [&seen] {
        seen.visible = htmlf->isVisible();
        seen.size = htmlf->size();
        seen.pageOnDisk = QFile::exists(content::ScratchFile(u"1.htm"));
        seen.background = !htmlf->Image1->pixmap().isNull();
        seen.text = htmlf->WebBrowser1->toPlainText();
        QTest::mouseClick(htmlf->Label3, Qt::LeftButton);
    });
    htmlf->OpenPage();
    return seen;
}

class PageViewerTest : public winfixture::WindowsTest { };

TEST_F(PageViewerTest, ShowsThePageAndDeletesItAfterClosing)
{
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

TEST_F(PageViewerTest, AMissingPageStopsBeforeTheViewerShows)
{
    if (qEnvironmentVariableIsSet("HAFEZ_BOUND_PROGRAM"))
        GTEST_SKIP() << "run by the unbound test program";
    open({.chapters = {QStringLiteral("one")}});
    try {
        htmlf->OpenPage();
        ADD_FAILURE() << "no failure";
    } catch (const content::Failure &failure) {
        EXPECT_EQ(failure.message(), QStringLiteral("Resource first1 not found"));
    }
    EXPECT_FALSE(htmlf->isVisible());
}

TEST_F(PageViewerTest, APageTooLargeStopsBeforeTheViewerShows)
{
    if (qEnvironmentVariableIsSet("HAFEZ_BOUND_PROGRAM"))
        GTEST_SKIP() << "run by the unbound test program";
    // A picture of its own of 200 MB: once 38 s and 2.5 GB, the window dead.
    open({.chapters = {QStringLiteral("one")},
          .page = "<html><body><img src=\"data:image/png;base64," + QByteArray(200 << 20, 'A')
              + "\"></body></html>"});
    try {
        htmlf->OpenPage();
        ADD_FAILURE() << "no failure";
    } catch (const content::Failure &failure) {
        EXPECT_EQ(failure.message(), QStringLiteral("The page first1 is damaged: it is larger than 16 MiB"));
    }
    EXPECT_FALSE(htmlf->isVisible());
    EXPECT_FALSE(QFile::exists(content::ScratchFile(u"1.htm")));
}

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
            if (QTest::qWaitForWindowActive(htmlf))
                pressKeyOn(htmlf, c.focus, c.key, Qt::NoModifier);
            closedByKey = !htmlf->isVisible();
            htmlf->Close();
        });
        htmlf->OpenPage();
        EXPECT_EQ(closedByKey, c.closes);
        EXPECT_FALSE(QFile::exists(content::ScratchFile(u"1.htm")));
    }
    EXPECT_TRUE(takeBoxes().empty());

    QStringList order;
    QTimer::singleShot(0, [&order] {
        htmlf->WebBrowser1->setFocus(Qt::TabFocusReason);
        for (int i = 0; i < 4; ++i) {
            QTest::keyClick(htmlf->focusWidget(), Qt::Key_Tab);
            order << htmlf->focusWidget()->objectName();
        }
        htmlf->Close();
    });
    htmlf->OpenPage();
    EXPECT_EQ(order, (QStringList{"Label3", "Label2", "Label1", "WebBrowser1"}));
}

// A stand-in for the desktop's opener, first on PATH, that records the
// arguments of each call, one line each.
class RecordingOpener {
public:
    RecordingOpener() : m_path(qgetenv("PATH"))
    {
        QFile script(m_dir.filePath(QStringLiteral("xdg-open")));
        if (script.open(QIODevice::WriteOnly))
            script.write("#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done >> \""
                         + QFile::encodeName(log()) + "\"\n");
        script.close();
        script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        qputenv("PATH", QFile::encodeName(m_dir.path()) + ':' + m_path);
    }
    ~RecordingOpener() { qputenv("PATH", m_path); }

    QStringList opened() const
    {
        QFile f(log());
        if (!f.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(f.readAll()).split(u'\n', Qt::SkipEmptyParts);
    }

private:
    QString log() const { return m_dir.filePath(QStringLiteral("opened.txt")); }
    QTemporaryDir m_dir;
    QByteArray m_path;
};

// A picture of one colour, as a PNG file's bytes.
QByteArray png(QSize size, QColor colour)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

QByteArray dataAddress(const QByteArray &bytes)
{
    return "data:image/png;base64," + bytes.toBase64();
}

// What the hostile page reaches for, outside the scratch folder: a page and
// a red picture there, the same picture two folders up from the working
// folder, where a relative name lands, and a FIFO, which a reader waits on
// until someone writes. Everything the viewer must not show is red.
struct Outside {
    QString folder;
    QString page() const { return folder + QStringLiteral("/secret.htm"); }
    QString picture() const { return folder + QStringLiteral("/red.png"); }
    QString fifo() const { return folder + QStringLiteral("/fifo"); }
    QString workingFolder() const { return folder + QStringLiteral("/a/b"); }
};

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(file.write(bytes), bytes.size());
}

Outside writeOutside(const QTemporaryDir &dir)
{
    const Outside outside{dir.path()};
    writeFile(outside.page(), "<p>secret</p>");
    writeFile(outside.picture(), png({20, 20}, Qt::red));
    QDir().mkpath(outside.workingFolder());
    writeFile(outside.folder + QStringLiteral("/a/red.png"), png({20, 20}, Qt::red));
    ::mkfifo(QFile::encodeName(outside.fifo()).constData(), 0600);
    return outside;
}

// A page that reaches for what it should not: a file elsewhere on the disk
// and a file beside it in the scratch folder, by link and as pictures (by
// absolute, relative and file: names, a FIFO, a device, a background); a
// picture of its own past the limits; and a web link, a mail link and a link
// within itself. Its one picture to show is its own small green one.
QByteArray hostilePage(const Outside &outside)
{
    const QByteArray out = QUrl::fromLocalFile(outside.page()).toEncoded();
    const auto img = [](const QByteArray &src) {
        return "<img width=\"40\" height=\"40\" src=\"" + src + "\">";
    };
    return "<html><head><meta charset=\"utf-8\"><link rel=\"stylesheet\" href=\"" + out
        + "\"></head><body background=\"" + QFile::encodeName(outside.picture()) + "\">" + "<p><a href=\""
        + out + "\">outside</a></p>"
        + "<p><a href=\"beside.htm\">beside</a></p>"
          "<p><a href=\"https://example.org/a?b=1&amp;c=2\">web</a></p>"
          "<p><a href=\"mailto:someone@example.org\">mail</a></p>"
          "<p><a href=\"#end\">within</a></p><p>"
        + img(QFile::encodeName(outside.picture())) + img(QUrl::fromLocalFile(outside.picture()).toEncoded())
        + img("beside.png") + img("../red.png") + img("file:../red.png")
        + img(QFile::encodeName(outside.fifo())) + img("/dev/zero")
        + img(dataAddress(png({5000, 10}, Qt::red))) + "<span style=\"background-image: url("
        + QFile::encodeName(outside.picture()) + ")\">x</span>" + img(dataAddress(png({1, 1}, Qt::green)))
        + "</p><p><a name=\"end\">the end of the page</a></p></body></html>";
}

// Someone opening the FIFO to read waits until it is opened to write: this
// opens it so from another thread, whenever a reader is there, and says so.
class FifoWatch {
public:
    explicit FifoWatch(const QString &path)
        : m_thread([this, name = QFile::encodeName(path)] {
              while (!m_stop) {
                  const int fd = ::open(name.constData(), O_WRONLY | O_NONBLOCK);
                  if (fd >= 0) {
                      m_opened = true;
                      ::close(fd);
                  }
                  std::this_thread::sleep_for(std::chrono::milliseconds(20));
              }
          })
    { }
    ~FifoWatch()
    {
        m_stop = true;
        m_thread.join();
    }
    bool opened() const { return m_opened; }

private:
    std::atomic<bool> m_stop{false}, m_opened{false};
    std::thread m_thread;
};

int pixelsOf(const QImage &image, bool (*colour)(QRgb))
{
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            n += colour(image.pixel(x, y));
    return n;
}

// Opens the hostile page, clicks each of its links as a user would and
// checks that the viewer still shows the page, painted only its own
// picture, and read nothing else.
void checkHostilePage(const Outside &outside)
{
    RecordingOpener opener;
    FifoWatch fifo(outside.fifo());
    const QString working = QDir::currentPath();
    QDir::setCurrent(outside.workingFolder());
    QStringList failures;
    QString textBefore;
    QImage painted;
    bool escapeCloses = false;
    QTimer::singleShot(0, [&] {
        QTextBrowser *view = htmlf->WebBrowser1;
        textBefore = view->toPlainText();
        const QUrl source = view->source();
        const QStringList links{QStringLiteral("outside"), QStringLiteral("beside"), QStringLiteral("web"),
                                QStringLiteral("mail"), QStringLiteral("within")};
        for (const QString &link : links) {
            const QTextCursor at = view->document()->find(link);
            if (at.isNull()) {
                failures << link + QStringLiteral(": not on the page");
                continue;
            }
            QTextCursor middle(view->document());
            middle.setPosition((at.selectionStart() + at.selectionEnd()) / 2);
            view->ensureCursorVisible();
            view->setTextCursor(middle);
            QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->cursorRect(middle).center());
            QCoreApplication::processEvents();
            if (view->source() != source || view->toPlainText() != textBefore)
                failures << link + QStringLiteral(": the viewer left the page");
        }
        view->moveCursor(QTextCursor::Start);
        view->ensureCursorVisible();
        painted = view->viewport()->grab().toImage();
        // Escape closes it at once, with the page as it is.
        view->setFocus(Qt::TabFocusReason);
        QTest::keyClick(view, Qt::Key_Escape);
        escapeCloses = !htmlf->isVisible();
        htmlf->Close();
    });
    htmlf->OpenPage();
    QDir::setCurrent(working);
    EXPECT_EQ(failures, QStringList());
    EXPECT_TRUE(escapeCloses);
    EXPECT_TRUE(textBefore.contains(QStringLiteral("the end of the page"))) << textBefore.toStdString();
    EXPECT_FALSE(textBefore.contains(QStringLiteral("secret"))) << textBefore.toStdString();
    // Its own picture shows; nothing it reached for does.
    EXPECT_GT(pixelsOf(painted, [](QRgb c) { return qGreen(c) > 200 && qRed(c) < 60 && qBlue(c) < 60; }),
              100);
    EXPECT_EQ(pixelsOf(painted, [](QRgb c) { return qRed(c) > 200 && qGreen(c) < 60 && qBlue(c) < 60; }), 0);
    EXPECT_FALSE(fifo.opened()) << "the viewer opened the FIFO";
    // Only the web link reached the opener, as one argument.
    const QStringList expected{QStringLiteral("https://example.org/a?b=1&c=2")};
    QTest::qWaitFor([&] { return opener.opened() == expected; });
    EXPECT_EQ(opener.opened(), expected);
    QTest::qWait(200);
    EXPECT_EQ(opener.opened(), QStringList{QStringLiteral("https://example.org/a?b=1&c=2")});
}

// Files beside the staged page in the scratch folder, which it names too.
void plantBesideThePage()
{
    content::EnsureScratchFolder();
    writeFile(content::ScratchFile(u"beside.htm"), "<p>secret</p>");
    writeFile(content::ScratchFile(u"beside.png"), png({20, 20}, Qt::red));
}

TEST_F(PageViewerTest, AHostilePageShowsOnlyItself)
{
    if (qEnvironmentVariableIsSet("HAFEZ_BOUND_PROGRAM"))
        GTEST_SKIP() << "run by the unbound test program";
    QTemporaryDir elsewhere;
    const Outside outside = writeOutside(elsewhere);
    open({.chapters = {QStringLiteral("one")}, .page = hostilePage(outside)});
    plantBesideThePage();
    checkHostilePage(outside);
    EXPECT_TRUE(takeBoxes().empty());
}

class BoundProgram : public winfixture::WindowsTest { };

// Runs inside the bound copy of this program: the book is the one the
// executable carries, nothing installed.
TEST_F(BoundProgram, ShowsThePageCarriedByTheExecutable)
{
    if (!qEnvironmentVariableIsSet("HAFEZ_BOUND_PROGRAM"))
        GTEST_SKIP() << "only inside the bound program";
    createWindows();
    const Seen seen = openAndClose();
    EXPECT_TRUE(seen.visible);
    EXPECT_TRUE(seen.pageOnDisk);
    EXPECT_TRUE(seen.background);
    EXPECT_EQ(seen.text.trimmed(), QStringLiteral("حافظ of Shiraz"));
    EXPECT_FALSE(QFile::exists(content::ScratchFile(u"1.htm")));
    EXPECT_TRUE(takeBoxes().empty());
}

// Binds a book carrying `page` to a copy of this test program with bookpack
// and runs `test` inside the copy, with `variables` added to its environment.
void bindAndRun(const QByteArray &page, const QString &test, const QStringList &variables = {})
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString bookDir = dir.filePath(QStringLiteral("book"));
    ASSERT_TRUE(QDir().mkpath(bookDir + QStringLiteral("/chapters")));
    writeFile(bookDir + QStringLiteral("/chapters/1.rtf"), winfixture::rtfChapter(QStringLiteral("one")));
    writeFile(bookDir + QStringLiteral("/contents.txt"), "1.\tone\r\n");
    writeFile(bookDir + QStringLiteral("/image5.jpg"), testing_shell::jpeg({800, 600}, QColor(0x402030)));
    writeFile(bookDir + QStringLiteral("/first1.htm"), page);

    const QString package = dir.filePath(QStringLiteral("book.pkg"));
    const QString program = dir.filePath(QStringLiteral("bound"));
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
    auto [bound, bindLog] = run(QStringLiteral(HAFEZ_BOOKPACK),
                                {QStringLiteral("bind"), QCoreApplication::applicationFilePath(), package,
                                 QStringLiteral("-o"), program});
    ASSERT_EQ(bound, 0) << bindLog.toStdString();

    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HAFEZ_BOUND_PROGRAM"), QStringLiteral("1"));
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    for (const QString &v : variables)
        environment.insert(v.section(u'=', 0, 0), v.section(u'=', 1));
    auto [ran, runLog] = run(program, {QStringLiteral("--gtest_filter=") + test}, environment);
    EXPECT_EQ(ran, 0) << runLog.toStdString();
    EXPECT_TRUE(runLog.contains(QStringLiteral("[  PASSED  ] 1 test"))) << runLog.toStdString();
}

TEST_F(BoundProgram, BookpackBindsAPageTheViewerShows)
{
    if (qEnvironmentVariableIsSet("HAFEZ_BOUND_PROGRAM"))
        GTEST_SKIP() << "run by the unbound test program";
    bindAndRun(kPage, QStringLiteral("BoundProgram.ShowsThePageCarriedByTheExecutable"));
}

// Runs inside the bound copy: its page is the hostile one, and the file it
// reaches for elsewhere on the disk is named by HAFEZ_HOSTILE_OUTSIDE.
TEST_F(BoundProgram, AHostilePageCarriedByTheExecutableShowsOnlyItself)
{
    if (!qEnvironmentVariableIsSet("HAFEZ_BOUND_PROGRAM"))
        GTEST_SKIP() << "only inside the bound program";
    createWindows();
    plantBesideThePage();
    checkHostilePage(Outside{qEnvironmentVariable("HAFEZ_HOSTILE_OUTSIDE")});
    EXPECT_TRUE(takeBoxes().empty());
}

TEST_F(BoundProgram, BookpackBindsAHostilePageTheViewerKeepsToItself)
{
    if (qEnvironmentVariableIsSet("HAFEZ_BOUND_PROGRAM"))
        GTEST_SKIP() << "run by the unbound test program";
    QTemporaryDir elsewhere;
    const Outside outside = writeOutside(elsewhere);
    bindAndRun(hostilePage(outside),
               QStringLiteral("BoundProgram.AHostilePageCarriedByTheExecutableShowsOnlyItself"),
               {QStringLiteral("HAFEZ_HOSTILE_OUTSIDE=") + outside.folder});
}

} // namespace
