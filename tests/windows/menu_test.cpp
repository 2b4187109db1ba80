// The program's own windows over the real book: their geometry, the main
// menu's hot-spots and actions, the contents store, and the life cycle from
// splash to end with the real timers.

#include "app/application.h"
#include "app/errorbox.h"
#include "app/opener.h"
#include "app/skin.h"
#include "content/package.h"
#include "content/staging.h"
#include "fixture.h"
#include "print/print.h"
#include "richtext/codepage.h"
#include "richtext/richedit.h"
#include "windows/book.h"
#include "windows/html.h"
#include "windows/main.h"
#include "windows/search.h"
#include "windows/splash.h"
#include "windows/startup.h"
#include "windows/work.h"

#include <QAccessible>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <csignal>
#include <gtest/gtest.h>
#include <memory>
#include <pthread.h>

using namespace testing_shell;
using windows::mainf;
using windows::splashf;

namespace {

void moveTo(QWidget *window, QPoint p)
{
    QTest::mouseMove(window->windowHandle(), p);
    QCoreApplication::processEvents();
}

void clickAt(QWidget *window, QPoint p)
{
    QTest::mouseClick(window->windowHandle(), Qt::LeftButton, {}, p);
}

// Children of this process that have ended and were not reaped, from /proc.
int zombieChildren()
{
    int zombies = 0;
    const QString self = QString::number(QCoreApplication::applicationPid());
    for (const QString &pid : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
        if (!pid.front().isDigit() || !stat.open(QIODevice::ReadOnly))
            continue;
        // pid (name) state ppid ...: the name may hold spaces and brackets.
        const QString line = QString::fromLatin1(stat.readAll());
        const QStringList rest = line.mid(line.lastIndexOf(u')') + 2).split(u' ');
        zombies += rest.size() > 1 && rest[0] == u"Z" && rest[1] == self;
    }
    return zombies;
}

void click(app::HotSpot *spot)
{
    clickAt(spot->window(), spot->geometry().center());
}

int chaptersInPackage()
{
    int count = 0;
    for (const content::Entry &e : content::bookPackage().entries())
        count += e.type == "RTF" && e.name.startsWith("TRIAL");
    return count;
}

// Runs `step` from the event loop once `ready` holds, checking every 10 ms,
// for as long as `context` lives.
void when(QObject *context, std::function<bool()> ready, std::function<void()> step)
{
    auto *poll = new QTimer(context);
    poll->setInterval(10);
    QObject::connect(poll, &QTimer::timeout, poll, [poll, ready = std::move(ready), step = std::move(step)] {
        if (!ready())
            return;
        poll->stop();
        poll->deleteLater();
        step();
    });
    poll->start();
}

// Runs the application's loop as the main block does, until the run ends.
// Returns false when it had to be stopped from outside.
bool runUntilTerminated()
{
    bool watchdogFired = false;
    QTimer watchdog;
    watchdog.setSingleShot(true);
    QObject::connect(&watchdog, &QTimer::timeout, [&] {
        watchdogFired = true;
        QCoreApplication::exit(1);
    });
    watchdog.start(20000);
    app::guarded([] { splashf->Show(); });
    QApplication::exec();
    return !watchdogFired;
}

} // namespace

// The program's windows, created once for all the cases as the program
// creates them, over the real book; each case leaves them hidden.
class MenuTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // No print spooler for this process: a whole-book print must fail at
        // its first job, never send 168 jobs to a printer of the machine. Set
        // before the first printer look-up, as the CUPS library reads it once.
        qputenv("CUPS_SERVER", "/nonexistent/hafez-test-cups.sock");
        if (!QFile::exists(QStringLiteral(HAFEZ_BOOK_PACKAGE)))
            return;
        m_scratch = std::make_unique<ScratchBase>();
        m_bin = std::make_unique<QTemporaryDir>();
        restoreBook();
        m_boxes = std::make_unique<BoxRecorder>();
        windows::CreateWindows();
        m_path = qgetenv("PATH");
    }

    static void TearDownTestSuite()
    {
        if (!m_boxes)
            return;
        windows::DestroyWindows();
        m_boxes.reset();
        m_bin.reset();
        m_scratch.reset();
    }

    void SetUp() override
    {
        if (!m_boxes)
            GTEST_SKIP() << "the book package has not been built (target hafez)";
        ASSERT_TRUE(splashf && windows::Form1 && windows::bookf && windows::htmlf && mainf
                    && windows::searchf);
        m_boxes->boxes.clear();
    }

    void TearDown() override
    {
        if (!m_boxes)
            return;
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *skinned = qobject_cast<app::SkinnedWindow *>(w))
                skinned->hide();
        app::disable(splashf->Timer1);
        app::disable(splashf->Timer2);
        app::disable(mainf->Timer1);
        qputenv("PATH", m_path);
    }

    static void restoreBook()
    {
        content::installBookPackage(content::Package::fromPackageFile(QStringLiteral(HAFEZ_BOOK_PACKAGE)));
    }

    static inline std::unique_ptr<ScratchBase> m_scratch;
    static inline std::unique_ptr<BoxRecorder> m_boxes;
    static inline std::unique_ptr<QTemporaryDir> m_bin;
    static inline QByteArray m_path;
};

TEST_F(MenuTest, WindowsAfterShow)
{
    const struct {
        const char *row;
        QString name;
        QSize size;
        bool stayOnTop;
        bool keyPreview;
        QString picture;
        QString role;
    } rows[] = {
        {"splash", "splashf", QSize(552, 316), false, false, "image1", ""},
        {"main menu", "mainf", QSize(640, 480), true, false, "image2", "منوی اصلی"},
        {"search", "searchf", QSize(640, 251), true, true, "image3", "جستجو"},
        {"reader", "bookf", QSize(800, 600), true, true, "image4", "فهرست و متن"},
        {"page viewer", "htmlf", QSize(800, 600), true, false, "image5", "صفحه"},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.row);
        app::SkinnedWindow *w = nullptr;
        for (QWidget *top : QApplication::topLevelWidgets())
            if (top->objectName() == row.name)
                w = qobject_cast<app::SkinnedWindow *>(top);
        ASSERT_TRUE(w);
        if (w->traits().sizeAtShow.isValid())
            w->setFixedSize(300, 200); // whatever size it had before
        w->Show();
        ASSERT_TRUE(w->isVisible());
        ASSERT_EQ(w->size(), row.size);
        // Fixed-size hints, so that no window manager offers a resize.
        ASSERT_EQ(w->minimumSize(), row.size);
        ASSERT_EQ(w->maximumSize(), row.size);
        // Task bars and window switchers show the application and the role.
        const QString title = row.role.isEmpty()
            ? app::ApplicationTitle()
            : app::ApplicationTitle() + QStringLiteral(" \u2013 ") + row.role;
        ASSERT_EQ(w->windowTitle(), title);
        ASSERT_EQ(bool(w->windowFlags() & Qt::FramelessWindowHint), true);
        ASSERT_EQ(bool(w->windowFlags() & Qt::WindowStaysOnTopHint), row.stayOnTop);
        ASSERT_EQ(w->traits().keyPreview, row.keyPreview);
        ASSERT_EQ(w->traits().picture, row.picture);
        ASSERT_EQ(w->palette().color(QPalette::Window), QColor(Qt::black));
        const QRect area = w->screen()->availableGeometry();
        ASSERT_TRUE(qAbs(w->geometry().center().x() - area.center().x()) <= 1);
        ASSERT_TRUE(qAbs(w->geometry().center().y() - area.center().y()) <= 1);

        // This build's book has every picture but the page viewer's.
        if (content::bookPackage().find(row.picture, u"jpg")) {
            ASSERT_TRUE(!w->Image1->pixmap().isNull());
            ASSERT_TRUE(w->Image1->geometry().contains(QRect({0, 0}, w->Image1->pixmap().size())));
        } else {
            ASSERT_TRUE(m_boxes->texts().contains(QStringLiteral("Resource %1 not found.").arg(row.picture)));
        }
        ASSERT_FALSE(QFile::exists(content::ScratchFile(w->traits().scratchName)));
    }
}

TEST_F(MenuTest, WorkWindowIsNeverShown)
{
    ASSERT_EQ(windows::Form1->size(), QSize(820, 620));
    ASSERT_EQ(windows::Form1->windowTitle(), QStringLiteral("Form1"));
    ASSERT_TRUE(windows::Form1->isWindow());
    ASSERT_TRUE(!windows::Form1->isVisible());
    ASSERT_TRUE(windows::Form1->PrintDocument->isReadOnly());
}

TEST_F(MenuTest, ContentsLines)
{
    const struct {
        const char *row;
        QString text;
        QStringList lines;
    } rows[] = {
        {"empty", "", QStringList{}},
        {"no line break", "1.\tA", QStringList{"1.\tA"}},
        {"final line break", "a\r\nb\r\n", QStringList{"a", "b"}},
        {"final empty line counts once", "a\r\n\r\n", QStringList{"a", ""}},
        {"only a line break", "\r\n", QStringList{""}},
        {"lone CR and LF stay in the line", "a\nb\rc\r\nd", QStringList{"a\nb\rc", "d"}},
        {"never trimmed", "  a \t\r\n\t", QStringList{"  a \t", "\t"}},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.row);
        content::ContentsList store;
        store.setText(QStringLiteral("old\r\nlines\r\n"), 10);
        store.setText(row.text, 10);
        ASSERT_EQ(store.lines(), row.lines);
        ASSERT_EQ(store.lineCount(), row.lines.size());
        if (!row.lines.isEmpty())
            ASSERT_EQ(store.line(row.lines.size()), row.lines.last());
    }
}

TEST_F(MenuTest, ContentsHoldOneLinePerChapter)
{
    const int chapters = chaptersInPackage();
    ASSERT_TRUE(chapters > 0);
    windows::Form1->LoadContents(content::ScratchFile(u"1.txt"));
    ASSERT_EQ(windows::Form1->ContentsStore.lineCount(), chapters);
    mainf->Show(); // reloads them
    ASSERT_EQ(windows::Form1->ContentsStore.lineCount(), chapters);
    ASSERT_FALSE(QFile::exists(content::ScratchFile(u"x.txt")));
    ASSERT_FALSE(QFile::exists(content::ScratchFile(u"1.txt")));

    // The lines are the contents text's lines, decoded from code page 1256.
    QFile source(QStringLiteral(HAFEZ_SOURCE_DIR "/resources/contents.txt"));
    ASSERT_TRUE(source.open(QIODevice::ReadOnly));
    const QStringList lines = richtext::decodeCodePage(source.readAll(), 1256).split(QStringLiteral("\r\n"));
    ASSERT_EQ(windows::Form1->ContentsStore.line(1), lines.at(0));
    ASSERT_EQ(windows::Form1->ContentsStore.line(chapters), lines.at(chapters - 1));
}

TEST_F(MenuTest, HandCursorOverTheMenu)
{
    mainf->Show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(mainf));
    moveTo(mainf, {200, 350});
    ASSERT_EQ(mainf->cursor().shape(), Qt::ArrowCursor);
    for (app::HotSpot *spot :
         {mainf->Label4, mainf->Label5, mainf->Label7, mainf->Label1, mainf->Label8, mainf->Label9,
          mainf->Label10, mainf->Label11, mainf->Label12, mainf->Label13, mainf->Label14}) {
        moveTo(mainf, {200, 350});
        moveTo(mainf, spot->geometry().center());
        ASSERT_TRUE(mainf->cursor().shape() == Qt::PointingHandCursor) << qPrintable(spot->objectName());
    }
    // Straight from the minimise button onto the close button beside it.
    moveTo(mainf, {600, 15});
    ASSERT_EQ(mainf->cursor().shape(), Qt::PointingHandCursor);
    moveTo(mainf, {606, 15});
    ASSERT_EQ(mainf->cursor().shape(), Qt::PointingHandCursor);
    moveTo(mainf, {300, 200});
    ASSERT_EQ(mainf->cursor().shape(), Qt::ArrowCursor);
    // The hidden page-viewer entry gives no feedback.
    moveTo(mainf, mainf->Label6->geometry().center());
    ASSERT_EQ(mainf->cursor().shape(), Qt::ArrowCursor);
}

// A picture of the menu with every hot-spot outlined (the hidden one dashed),
// for a person to see that each sits on its painted button.
TEST_F(MenuTest, HotSpotMap)
{
    mainf->Show();
    QImage map = mainf->grab().toImage();
    QPainter painter(&map);
    for (app::HotSpot *spot : mainf->findChildren<app::HotSpot *>()) {
        painter.setPen(QPen(Qt::red, 1, spot->isVisibleTo(mainf) ? Qt::SolidLine : Qt::DashLine));
        painter.drawRect(spot->geometry().adjusted(0, 0, -1, -1));
        painter.drawText(spot->geometry().bottomLeft() + QPoint(2, -3), spot->objectName());
    }
    painter.end();
    const QString path = QStringLiteral(HAFEZ_BINARY_DIR "/shots/main-hotspots.png");
    ASSERT_TRUE(QDir().mkpath(QFileInfo(path).path()));
    ASSERT_TRUE(map.save(path));
    ASSERT_EQ(mainf->findChildren<app::HotSpot *>().size(), 12);
}

TEST_F(MenuTest, ReaderAndSearchOpenModally)
{
    const struct {
        const char *row;
        QString hotSpot;
        QString window;
    } rows[] = {
        {"Label4 opens the reader", "Label4", "bookf"},
        {"Label5 opens the search", "Label5", "searchf"},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.row);
        mainf->Show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(mainf));
        auto *target = row.window == QLatin1String("bookf")
            ? static_cast<app::SkinnedWindow *>(windows::bookf)
            : static_cast<app::SkinnedWindow *>(windows::searchf);
        bool modalInside = false, menuStayed = false;
        QObject context;
        QTimer::singleShot(50, &context, [&] {
            modalInside = target->isVisible() && target->modalShown();
            menuStayed = mainf->isVisible();
            target->Close();
        });
        click(mainf->findChild<app::HotSpot *>(row.hotSpot));
        ASSERT_TRUE(modalInside); // the click returned only after the window closed
        ASSERT_TRUE(menuStayed);
        ASSERT_TRUE(!target->isVisible());
        ASSERT_TRUE(mainf->isVisible());
    }
}

TEST_F(MenuTest, WebSitesOpenThroughTheDesktopOpener)
{
    // A stand-in opener, first on PATH, that records its arguments.
    const QString log = m_bin->filePath(QStringLiteral("opened.txt"));
    const QString opener = m_bin->filePath(QStringLiteral("xdg-open"));
    QFile script(opener);
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    script.write("#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"" + QFile::encodeName(log)
                 + ".part\"\n"
                   "mv \""
                 + QFile::encodeName(log) + ".part\" \"" + QFile::encodeName(log) + "\"\n");
    script.close();
    script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    qputenv("PATH", QFile::encodeName(m_bin->path()) + ':' + m_path);

    auto opened = [&log] {
        QFile f(log);
        if (!f.open(QIODevice::ReadOnly))
            return QStringList();
        QStringList args = QString::fromUtf8(f.readAll()).split(u'\n');
        args.removeLast();
        return args;
    };
    mainf->Show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(mainf));

    const struct {
        app::HotSpot *spot;
        QString url;
    } sites[] = {
        {mainf->Label7, QStringLiteral(HAFEZ_WEBSITE_A)},
        {mainf->Label1, QStringLiteral(HAFEZ_WEBSITE_B)},
    };
    for (const auto &site : sites) {
        QFile::remove(log);
        click(site.spot);
        QTest::qWaitFor([&] { return opened() == QStringList{site.url}; });
        ASSERT_EQ(opened(), QStringList{site.url});
    }

    // One argument, no shell: nothing in the address is interpreted.
    QFile::remove(log);
    const QString hostile =
        QStringLiteral("https://example.org/?a=1&b=$(touch %1/pwned);`id` \"q\"").arg(m_bin->path());
    app::OpenWebSite(hostile);
    QTest::qWaitFor([&] { return opened() == QStringList{hostile}; });
    ASSERT_EQ(opened(), QStringList{hostile});
    ASSERT_FALSE(QFile::exists(m_bin->filePath(QStringLiteral("pwned"))));
    ASSERT_TRUE(m_boxes->boxes.isEmpty()) << qPrintable(m_boxes->texts().join(u'|'));

    // Another book's menu (not shown: its package has no picture): the sites
    // its metadata declares, no button where it declares none; a book
    // without metadata keeps the build's two.
    const auto menuOf = [](const QByteArray &info) {
        std::vector<content::NewEntry> entries;
        if (!info.isEmpty())
            entries.push_back({QStringLiteral("INFO"), QStringLiteral("BOOK"), 1025, info});
        content::installBookPackage(content::Package::fromBytes(content::serialize(entries)));
        return std::make_unique<windows::Tmainf>();
    };
    const auto declared =
        menuOf("[book]\ntitle=T\nauthor=A\n[site1]\nlabel=Home\nurl=https://example.org/home\n");
    EXPECT_EQ(declared->Label7->accessibleName(), QStringLiteral("Home"));
    EXPECT_FALSE(declared->Label1->isVisibleTo(declared.get()));
    QFile::remove(log);
    declared->Label7Click();
    (void)QTest::qWaitFor([&] { return !opened().isEmpty(); });
    EXPECT_EQ(opened(), QStringList{QStringLiteral("https://example.org/home")});
    const auto undeclared = menuOf({});
    EXPECT_TRUE(undeclared->Label1->isVisibleTo(undeclared.get()));
    QFile::remove(log);
    undeclared->Label1Click();
    (void)QTest::qWaitFor([&] { return !opened().isEmpty(); });
    EXPECT_EQ(opened(), QStringList{QStringLiteral(HAFEZ_WEBSITE_B)});
    restoreBook();
}

TEST_F(MenuTest, MissingOpenerShowsTheReason)
{
    QTemporaryDir empty;
    qputenv("PATH", QFile::encodeName(empty.path()));
    mainf->Show();
    click(mainf->Label7);
    click(mainf->Label1);
    ASSERT_EQ(m_boxes->boxes.size(), 2);
    for (const app::Box &box : std::as_const(m_boxes->boxes)) {
        ASSERT_EQ(box.kind, app::BoxKind::Error);
        ASSERT_TRUE(box.text.contains(u"Cannot start xdg-open for https://")
                    && box.text.contains(u"No such file or directory"))
            << qPrintable(box.text);
    }
    ASSERT_TRUE(mainf->isVisible());
}

TEST_F(MenuTest, OpenerThatFindsNoBrowserShowsTheReason)
{
    // The opener starts, finds no browser and exits 3 once the button has
    // returned, as xdg-open does on a machine without one.
    QTemporaryDir bin;
    QFile script(bin.filePath(QStringLiteral("xdg-open")));
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    script.write("#!/bin/sh\nsleep 0.2\nexit 3\n");
    script.close();
    script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    qputenv("PATH", QFile::encodeName(bin.path()) + ':' + m_path);
    const qsizetype watchers = qApp->findChildren<QObject *>().size();
    mainf->Show();

    // Also in a run whose starter left SIGCHLD ignored, where the kernel
    // would reap the opener at its end and its exit status with it.
    for (const auto disposition : {SIG_DFL, SIG_IGN}) {
        SCOPED_TRACE(disposition == SIG_IGN ? "SIGCHLD ignored" : "SIGCHLD default");
        m_boxes->boxes.clear();
        std::signal(SIGCHLD, disposition);
        click(mainf->Label7);
        const bool returnedFirst = m_boxes->boxes.isEmpty();
        const bool shown = QTest::qWaitFor([&] { return !m_boxes->boxes.isEmpty(); });
        std::signal(SIGCHLD, SIG_DFL);
        ASSERT_TRUE(returnedFirst) << "the button waited for the opener";
        ASSERT_TRUE(shown);
        ASSERT_EQ(m_boxes->boxes.size(), 1);
        EXPECT_EQ(m_boxes->boxes.first().kind, app::BoxKind::Error);
        EXPECT_EQ(m_boxes->boxes.first().text,
                  app::ErrorBoxText(
                      QStringLiteral("نشانی در مرورگر باز نشد.\nxdg-open could not open %1: no program to "
                                     "open web addresses was found (exit status 3)")
                          .arg(QStringLiteral(HAFEZ_WEBSITE_A))));
        EXPECT_TRUE(mainf->isVisible());

        // The opener was reaped (looked at, not waited for, so that no child
        // of another part of the process is reaped here) and its watcher is
        // gone.
        EXPECT_TRUE(QTest::qWaitFor([] { return zombieChildren() == 0; })) << "a zombie opener was left";
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(qApp->findChildren<QObject *>().size(), watchers);
    }
}

TEST_F(MenuTest, OpenerStartsAsItsOwnSessionWithNoSignalBlockedOrIgnored)
{
    // What the browser would inherit: the opener tells its session, and a
    // program it starts tells its blocked and ignored signals (bash, unlike
    // dash, hands on the mask it was given). This process blocks one and
    // ignores another meanwhile, as a launcher or a terminal may leave them.
    QTemporaryDir bin;
    const QString log = bin.filePath(QStringLiteral("opener.txt"));
    QFile script(bin.filePath(QStringLiteral("xdg-open")));
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    script.write("#!/bin/bash\n"
                 "{ cut -d' ' -f6 /proc/$$/stat; echo $$; grep -E '^Sig(Blk|Ign):' /proc/self/status; } > \""
                 + QFile::encodeName(log) + ".part\"\nmv \"" + QFile::encodeName(log) + ".part\" \""
                 + QFile::encodeName(log) + "\"\n");
    script.close();
    script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    qputenv("PATH", QFile::encodeName(bin.path()) + ':' + m_path);

    sigset_t blocked, before;
    sigemptyset(&blocked);
    sigaddset(&blocked, SIGUSR1);
    ASSERT_EQ(pthread_sigmask(SIG_BLOCK, &blocked, &before), 0);
    struct sigaction ignore = {};
    ignore.sa_handler = SIG_IGN;
    struct sigaction pipeBefore = {};
    ASSERT_EQ(sigaction(SIGPIPE, &ignore, &pipeBefore), 0);
    app::OpenWebSite(QStringLiteral("https://example.org/"));
    sigaction(SIGPIPE, &pipeBefore, nullptr);
    pthread_sigmask(SIG_SETMASK, &before, nullptr);

    ASSERT_TRUE(QTest::qWaitFor([&] { return QFile::exists(log); }));
    QFile f(log);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromLatin1(f.readAll()).split(u'\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 4) << qPrintable(lines.join(u'|'));
    EXPECT_EQ(lines[0], lines[1]) << "the opener is not its own session";
    // Signals 1 to 31: above them are the C library's own, which it sets up
    // again in every program it starts.
    for (const QString &line : lines.sliced(2)) {
        const qulonglong mask = line.section(u'\t', 1).toULongLong(nullptr, 16);
        EXPECT_EQ(mask & 0x7fffffffu, 0u) << qPrintable(line);
    }
    EXPECT_TRUE(m_boxes->boxes.isEmpty()) << qPrintable(m_boxes->texts().join(u'|'));
}

TEST_F(MenuTest, PrintTheBook)
{
    // This process has no print spooler (CUPS_SERVER leads nowhere, set in
    // main), so the first job fails to start: the chapter staged for it stays.
    mainf->Show();
    content::DeleteScratchFile(content::ScratchFile(u"5.rtf"));
    click(mainf->Label8);
    ASSERT_EQ(m_boxes->boxes.size(), 1);
    ASSERT_EQ(m_boxes->boxes.first().kind, app::BoxKind::Error);
    // In Persian, with the framework's English beneath.
    ASSERT_EQ(m_boxes->boxes.first().text, app::ErrorBoxText(print::errors::noDefaultPrinter));
    ASSERT_TRUE(m_boxes->boxes.first().text.endsWith(u"\nThere is no default printer currently selected."));
    ASSERT_TRUE(QFileInfo(content::ScratchFile(u"5.rtf")).size() > 0);

    // With no contents lines there is nothing to print and nothing to say.
    m_boxes->boxes.clear();
    windows::Form1->ContentsStore.setText(u"", 0);
    click(mainf->Label8);
    ASSERT_TRUE(m_boxes->boxes.isEmpty()) << qPrintable(m_boxes->texts().join(u'|'));
    windows::Form1->LoadContents(content::ScratchFile(u"x.txt"));
}

TEST_F(MenuTest, HiddenEntryOpensThePageViewer)
{
    mainf->Show();
    ASSERT_TRUE(!mainf->Label6->isVisible());
    bool shown = false;
    QObject context;
    QTimer::singleShot(50, &context, [&] {
        shown = windows::htmlf->isVisible();
        windows::htmlf->Close();
    });
    app::guarded([] { mainf->Button3Click(); });
    // This build's book carries no page: the viewer says so instead of opening.
    if (content::bookPackage().find(u"first1", u"htm"))
        ASSERT_TRUE(shown);
    else
        ASSERT_TRUE(m_boxes->texts().contains(QStringLiteral("Resource first1 not found.")));
}

TEST_F(MenuTest, Minimise)
{
    mainf->Show();
    splashf->Show();
    windows::bookf->hide();
    click(mainf->Label10);
    ASSERT_TRUE(mainf->isMinimized());
    ASSERT_TRUE(splashf->isMinimized());
    ASSERT_TRUE(windows::bookf->isHidden());
    mainf->showNormal();
    QTest::qWaitFor([&] { return bool(!splashf->isMinimized()); });
    ASSERT_TRUE(!splashf->isMinimized());
    ASSERT_TRUE(!mainf->isMinimized());
}

TEST_F(MenuTest, KeysOfTheMenu)
{
    const struct {
        const char *row;
        QString hotSpot;
        int key;
        int modifiers;
        QString opens;
        bool menuStays;
    } rows[] = {
        {"Space on the reader entry opens the reader", "Label4", int(Qt::Key_Space), int(Qt::NoModifier),
         "bookf", true},
        {"Enter on the search entry opens the search", "Label5", int(Qt::Key_Return), int(Qt::NoModifier),
         "searchf", true},
        {"keypad Enter on the reader entry opens the reader", "Label4", int(Qt::Key_Enter),
         int(Qt::KeypadModifier), "bookf", true},
        {"Escape does nothing", "Label4", int(Qt::Key_Escape), int(Qt::NoModifier), "", true},
        {"a letter does nothing", "Label5", int(Qt::Key_S), int(Qt::NoModifier), "", true},
        {"Space on the exit closes the menu", "Label11", int(Qt::Key_Space), int(Qt::NoModifier), "", false},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.row);
        splashf->hide();
        mainf->Show();
        ASSERT_TRUE(QTest::qWaitForWindowActive(mainf));
        app::SkinnedWindow *target = nullptr;
        if (row.opens == QLatin1String("bookf"))
            target = windows::bookf;
        else if (row.opens == QLatin1String("searchf"))
            target = windows::searchf;
        bool modalInside = false;
        QObject context;
        if (target)
            when(
                &context, [target] { return target->isVisible(); },
                [&] {
                    modalInside = target->modalShown();
                    target->Close();
                });
        auto *spot = mainf->findChild<app::HotSpot *>(row.hotSpot);
        spot->setFocus(Qt::TabFocusReason);
        QTest::keyClick(spot, Qt::Key(row.key), Qt::KeyboardModifiers(row.modifiers));
        ASSERT_EQ(modalInside, target != nullptr); // the key returned after it closed
        ASSERT_EQ(windows::bookf->isVisible() || windows::searchf->isVisible(), false);
        ASSERT_EQ(mainf->isVisible(), row.menuStays);
        ASSERT_EQ(splashf->isVisible(), !row.menuStays); // the way out starts at the splash
        ASSERT_TRUE(m_boxes->boxes.isEmpty()) << qPrintable(m_boxes->texts().join(u'|'));
    }
}

TEST_F(MenuTest, TabGoesThroughTheMenuButNotItsHiddenEntry)
{
    mainf->Show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(mainf));
    mainf->Label4->setFocus(Qt::TabFocusReason);
    QStringList order;
    for (int i = 0; i < 11; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        order << QApplication::focusWidget()->objectName();
    }
    ASSERT_EQ(order,
              (QStringList{"Label5", "Label7", "Label1", "Label8", "Label12", "Label13", "Label14", "Label11",
                           "Label10", "Label9", "Label4"}));
    ASSERT_EQ(mainf->Label6->focusPolicy(), Qt::NoFocus);
}

// A screen reader waits for its press to return: the reader's modal display
// must start after the call, not inside it.
TEST_F(MenuTest, AccessiblePressReturnsBeforeTheWindowOpens)
{
    mainf->Show();
    QAccessibleInterface *face = QAccessible::queryAccessibleInterface(mainf->Label4);
    ASSERT_TRUE(face && face->actionInterface());
    bool pressReturned = false, openedAfterThePress = false, modalInside = false;
    QObject context;
    when(
        &context, [] { return windows::bookf->isVisible(); },
        [&] {
            openedAfterThePress = pressReturned;
            modalInside = windows::bookf->modalShown();
            windows::bookf->Close();
        });
    face->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    pressReturned = true;
    QTest::qWaitFor([&] { return bool(modalInside); });
    ASSERT_TRUE(modalInside);
    ASSERT_TRUE(openedAfterThePress);
    ASSERT_TRUE(!windows::bookf->isVisible());
    ASSERT_TRUE(mainf->isVisible());
}

// Read as a screen reader reads them: from the window's interface down.
TEST_F(MenuTest, NamesInTheAccessibilityTree)
{
    const struct {
        const char *window, *control, *name;
    } rows[] = {
        {"mainf", "Label4", "فهرست و متن"}, {"mainf", "Label5", "جستجو"},
        {"mainf", "Label8", "چاپ کتاب"},    {"mainf", "Label9", "بستن"},
        {"mainf", "Label10", "کوچک کردن"},  {"bookf", "ListBox1", "فهرست"},
        {"bookf", "RichEdit1", "متن"},      {"bookf", "Edit1", "عبارت جستجو"},
        {"bookf", "Label4", "جستجوی بعدی"}, {"bookf", "Label1", "بستن"},
        {"bookf", "Label2", "کوچک کردن"},   {"bookf", "Label3", "بستن"},
        {"bookf", "Label5", "چاپ"},         {"searchf", "Edit1", "عبارت جستجو"},
        {"searchf", "Label4", "جستجو"},     {"searchf", "Label1", "بستن"},
        {"searchf", "Label2", "کوچک کردن"}, {"searchf", "ListBox1", "نتیجه\u200cها"},
        {"htmlf", "WebBrowser1", "صفحه"},   {"htmlf", "Label1", "بستن"},
        {"htmlf", "Label2", "کوچک کردن"},   {"htmlf", "Label3", "بستن"},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(std::string(row.window) + ' ' + row.control);
        const QString window = QString::fromLatin1(row.window);
        const QString control = QString::fromLatin1(row.control);
        const QString name = QString::fromUtf8(row.name);
        QWidget *top = nullptr;
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w->objectName() == window)
                top = w;
        ASSERT_TRUE(top);
        QAccessibleInterface *face = QAccessible::queryAccessibleInterface(top);
        ASSERT_TRUE(face);
        ASSERT_EQ(face->text(QAccessible::Name), top->windowTitle());
        QAccessibleInterface *found = nullptr;
        for (int i = 0; i < face->childCount() && !found; ++i) {
            QAccessibleInterface *child = face->child(i);
            if (child && child->object() && child->object()->objectName() == control)
                found = child;
        }
        ASSERT_TRUE(found);
        ASSERT_EQ(found->text(QAccessible::Name), name);
    }
}

// Nothing the keyboard reaches is nameless to a screen reader.
TEST_F(MenuTest, EveryFocusableControlHasAName)
{
    for (QWidget *top : QApplication::topLevelWidgets()) {
        if (!qobject_cast<app::SkinnedWindow *>(top))
            continue;
        for (QWidget *control : top->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
            if (control->focusPolicy() == Qt::NoFocus || !control->isVisibleTo(top))
                continue;
            QAccessibleInterface *face = QAccessible::queryAccessibleInterface(control);
            ASSERT_TRUE(face);
            ASSERT_TRUE(!face->text(QAccessible::Name).isEmpty())
                << qPrintable(top->objectName() + u' ' + control->objectName());
        }
    }
}

TEST_F(MenuTest, CloseHotSpots)
{
    const struct {
        const char *row;
        QString hotSpot;
    } rows[] = {
        {"Label9", "Label9"},
        {"Label11", "Label11"},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.row);
        splashf->hide();
        bool closedInside = false;
        QObject context;
        QTimer::singleShot(50, &context, [&] {
            click(mainf->findChild<app::HotSpot *>(row.hotSpot));
            closedInside = !mainf->isVisible();
        });
        mainf->ShowModal();
        ASSERT_TRUE(closedInside);
        ASSERT_TRUE(!mainf->isVisible());
        // The splash is back, restarted by its show, and on its way out.
        ASSERT_TRUE(splashf->isVisible());
        ASSERT_EQ(splashf->Closing, quint8(1));
        ASSERT_TRUE(splashf->Timer2->isActive());
        ASSERT_TRUE(splashf->Timer1->isActive());
    }
}

TEST_F(MenuTest, FailingShowHandlerIsReportedAndTheMenuStillShows)
{
    installPackage({picture(QStringLiteral("image2"), {640, 480})}); // no contents text
    const int before = windows::Form1->ContentsStore.lineCount();
    mainf->Show();
    restoreBook();
    ASSERT_TRUE(mainf->isVisible());
    ASSERT_EQ(m_boxes->texts(), QStringList{QStringLiteral("Resource text1 not found.")});
    ASSERT_EQ(windows::Form1->ContentsStore.lineCount(), before);
    ASSERT_TRUE(!mainf->Image1->pixmap().isNull());
}

// The page's row over the real book: the fal opens the reader at a ghazal,
// leaving the reader remembers it, continue then opens it there; each shows
// the reader modally, as the contents entry does.
TEST_F(MenuTest, TheFalAndContinueOpenTheReaderModallyWhereTheySay)
{
    using windows::bookf;
    mainf->Show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(mainf));
    ASSERT_TRUE(mainf->Label14->isVisibleTo(mainf)); // the Divan names its fal poems
    if (!bookf->remembered()) {
        // Nothing to continue: the entry says so and does nothing.
        ASSERT_EQ(mainf->Label12->accessibleName(), QStringLiteral("ادامهٔ خواندن (جایی به یاد نمانده است)"));
        click(mainf->Label12);
        ASSERT_FALSE(bookf->isVisible());
    }
    QObject context;
    int drawn = 0;
    bool modal = false;
    QTimer::singleShot(50, &context, [&] {
        drawn = bookf->shownChapter();
        modal = bookf->modalShown();
        bookf->Close();
    });
    click(mainf->Label14);
    ASSERT_TRUE(modal);
    ASSERT_GE(drawn, 1);
    ASSERT_LE(drawn, 495); // never the credits chapter
    ASSERT_EQ(mainf->Label12->accessibleName(), QStringLiteral("ادامهٔ خواندن"));

    int continued = 0;
    QTimer::singleShot(50, &context, [&] {
        continued = bookf->isVisible() ? bookf->shownChapter() : -1;
        bookf->Close();
    });
    click(mainf->Label12);
    ASSERT_EQ(continued, drawn);
    ASSERT_TRUE(m_boxes->boxes.isEmpty()) << m_boxes->texts().join(u'|').toStdString();
}

// Splash, 3000 ms later the main menu, about 100 ms after that the splash
// hides; closing the menu brings the splash back and 1500 ms later the run ends.
TEST_F(MenuTest, LifeCycleWithTheTimers)
{
    // Precise: a coarse timer may be 5 % off its interval.
    for (QTimer *timer : {splashf->Timer1, splashf->Timer2, mainf->Timer1})
        ASSERT_EQ(timer->timerType(), Qt::PreciseTimer);
    QStringList events;
    auto record = [&events](const char *what) { events.append(QString::fromLatin1(what)); };
    QObject recorder;
    const auto connections = {
        QObject::connect(splashf, &app::SkinnedWindow::shown, &recorder, [=] { record("splash shown"); }),
        QObject::connect(splashf, &app::SkinnedWindow::hidden, &recorder, [=] { record("splash hidden"); }),
        QObject::connect(mainf, &app::SkinnedWindow::shown, &recorder, [=] { record("menu shown"); }),
        QObject::connect(mainf, &app::SkinnedWindow::hidden, &recorder, [=] { record("menu hidden"); }),
    };
    bool menuWasModal = false, splashTimerStopped = false;
    QString scratch;
    QObject context;
    when(
        &context, [] { return mainf->isVisible() && !splashf->isVisible(); },
        [&] {
            scratch = content::ScratchFolder();
            menuWasModal = mainf->modalShown();
            splashTimerStopped = !splashf->Timer1->isActive() && !mainf->Timer1->isActive();
            click(mainf->Label9);
        });
    ASSERT_TRUE(runUntilTerminated());
    for (const auto &c : connections)
        QObject::disconnect(c);

    ASSERT_EQ(events,
              (QStringList{"splash shown", "menu shown", "splash hidden", "splash shown", "menu hidden"}));
    ASSERT_TRUE(menuWasModal);
    ASSERT_TRUE(splashTimerStopped);
    ASSERT_EQ(splashf->Closing, quint8(1));
    ASSERT_TRUE(!splashf->Timer2->isActive());
    // The run's scratch folder went with it.
    ASSERT_FALSE(scratch.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(scratch)) << scratch.toStdString();
}

// A click on the splash opens the menu at once and the splash stays; after the
// menu closes, a click on the splash ends the run before its timer does.
TEST_F(MenuTest, ClickOnTheSplashKeepsItVisible)
{
    bool splashStayed = false, timersStopped = false, endedByClick = false;
    QObject context;
    when(
        &context, [] { return splashf->isVisible(); },
        [&] {
            when(
                &context, [] { return mainf->isVisible(); },
                [&] {
                    // Longer than the splash timer: it was stopped by the click.
                    QTimer::singleShot(3300, &context, [&] {
                        splashStayed = splashf->isVisible();
                        timersStopped = !splashf->Timer1->isActive() && !mainf->Timer1->isActive();
                        click(mainf->Label11);
                        endedByClick = splashf->isVisible() && splashf->Timer2->isActive();
                        clickAt(splashf, {275, 150});
                    });
                });
            clickAt(splashf, {275, 150});
        });
    ASSERT_TRUE(runUntilTerminated());
    ASSERT_TRUE(splashStayed);
    ASSERT_TRUE(timersStopped);
    ASSERT_TRUE(endedByClick);
    ASSERT_TRUE(splashf->Timer2->isActive()); // the run ended before it fired
}

// The splash is the main window: closing it ends the run, before the menu.
TEST_F(MenuTest, ClosingTheSplashEndsTheRun)
{
    QObject context;
    bool menuOpened = false;
    QObject::connect(mainf, &app::SkinnedWindow::shown, &context, [&] { menuOpened = true; });
    when(
        &context, [] { return splashf->isVisible(); }, [] { splashf->close(); });
    ASSERT_TRUE(runUntilTerminated());
    ASSERT_FALSE(menuOpened);
    ASSERT_TRUE(!splashf->isVisible());
}
