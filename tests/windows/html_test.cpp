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
#include <QImage>
#include <QPixmap>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBrowser>
#include <QTextCursor>
#include <QTimer>
#include <QUrl>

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

// A red dot, as a page carries an image inside itself.
const char kDot[] =
    "data:image/png;base64,iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mP8z8DwHwAFBQIAX8jx0gAAAABJRU5ErkJggg==";

// A page that reaches for what it should not: a file elsewhere on the disk and
// a file beside it in the scratch folder, by link and as images; and a web
// link, a mail link and a link within itself.
QByteArray hostilePage(const QString &outside)
{
    const QByteArray out = QUrl::fromLocalFile(outside).toEncoded();
    return "<html><head><meta charset=\"utf-8\"><link rel=\"stylesheet\" href=\"" + out
        + "\"></head><body>"
          "<p><a href=\""
        + out
        + "\">outside</a></p>"
          "<p><a href=\"beside.htm\">beside</a></p>"
          "<p><a href=\"https://example.org/a?b=1&amp;c=2\">web</a></p>"
          "<p><a href=\"mailto:someone@example.org\">mail</a></p>"
          "<p><a href=\"#end\">within</a></p>"
          "<p><img src=\""
        + out + "\"><img src=\"beside.png\"><img src=\"" + QByteArray(kDot)
        + "\"></p>"
          "<p><a name=\"end\">the end of the page</a></p></body></html>";
}

// Opens the hostile page, clicks each of its links as a user would and
// checks that the viewer still shows the page and read nothing else.
void checkHostilePage(const QString &outside)
{
    RecordingOpener opener;
    QStringList failures;
    QString textBefore;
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
        view->grab(); // paints, so the images are asked for
        for (const QString &name : {QUrl::fromLocalFile(outside).toString(), QStringLiteral("beside.png")}) {
            const QVariant image = view->document()->resource(QTextDocument::ImageResource, QUrl(name));
            if (!image.toByteArray().isEmpty() || !image.value<QImage>().isNull()
                || !image.value<QPixmap>().isNull())
                failures << name + QStringLiteral(": read as an image");
        }
        // The image written into the page itself does show.
        if (view->document()
                ->resource(QTextDocument::ImageResource, QUrl(QString::fromLatin1(kDot)))
                .value<QImage>()
                .isNull())
            failures << QStringLiteral("the page's own image did not show");
        QTest::mouseClick(htmlf->Label3, Qt::LeftButton);
    });
    htmlf->OpenPage();
    EXPECT_EQ(failures, QStringList());
    EXPECT_TRUE(textBefore.contains(QStringLiteral("the end of the page"))) << textBefore.toStdString();
    EXPECT_FALSE(textBefore.contains(QStringLiteral("secret"))) << textBefore.toStdString();
    // Only the web link reached the opener, as one argument.
    const QStringList expected{QStringLiteral("https://example.org/a?b=1&c=2")};
    QTest::qWaitFor([&] { return opener.opened() == expected; });
    EXPECT_EQ(opener.opened(), expected);
    QTest::qWait(200);
    EXPECT_EQ(opener.opened(), QStringList{QStringLiteral("https://example.org/a?b=1&c=2")});
}

// A file elsewhere on the disk the hostile page reaches for.
QString writeSecret(const QTemporaryDir &dir)
{
    const QString path = dir.filePath(QStringLiteral("secret.htm"));
    QFile f(path);
    if (f.open(QIODevice::WriteOnly))
        f.write("<p>secret</p>");
    return path;
}

// Files beside the staged page in the scratch folder, which it names too.
void plantBesideThePage()
{
    content::EnsureScratchFolder();
    QFile page(content::ScratchFile(u"beside.htm"));
    ASSERT_TRUE(page.open(QIODevice::WriteOnly));
    page.write("<p>secret</p>");
    QFile image(content::ScratchFile(u"beside.png"));
    ASSERT_TRUE(image.open(QIODevice::WriteOnly));
    image.write(testing_shell::jpeg({20, 20}, Qt::red));
}

TEST_F(PageViewerTest, AHostilePageShowsOnlyItself)
{
    if (qEnvironmentVariableIsSet("HAFEZ_BOUND_PROGRAM"))
        GTEST_SKIP() << "run by the unbound test program";
    QTemporaryDir elsewhere;
    const QString outside = writeSecret(elsewhere);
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

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(file.write(bytes), bytes.size());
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
    checkHostilePage(qEnvironmentVariable("HAFEZ_HOSTILE_OUTSIDE"));
    EXPECT_TRUE(takeBoxes().empty());
}

TEST_F(BoundProgram, BookpackBindsAHostilePageTheViewerKeepsToItself)
{
    if (qEnvironmentVariableIsSet("HAFEZ_BOUND_PROGRAM"))
        GTEST_SKIP() << "run by the unbound test program";
    QTemporaryDir elsewhere;
    const QString outside = writeSecret(elsewhere);
    bindAndRun(hostilePage(outside),
               QStringLiteral("BoundProgram.AHostilePageCarriedByTheExecutableShowsOnlyItself"),
               {QStringLiteral("HAFEZ_HOSTILE_OUTSIDE=") + outside});
}

} // namespace
