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
#include <QPainter>
#include <QScreen>
#include <QTest>
#include <QTimer>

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

class MenuTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void windowsAfterShow_data();
    void windowsAfterShow();
    void workWindowIsNeverShown();
    void contentsLines_data();
    void contentsLines();
    void contentsHoldOneLinePerChapter();
    void handCursorOverTheMenu();
    void hotSpotMap();
    void readerAndSearchOpenModally_data();
    void readerAndSearchOpenModally();
    void webSitesOpenThroughTheDesktopOpener();
    void missingOpenerShowsTheReason();
    void printTheBook();
    void hiddenEntryOpensThePageViewer();
    void minimise();
    void keysOfTheMenu_data();
    void keysOfTheMenu();
    void tabGoesThroughTheMenuButNotItsHiddenEntry();
    void accessiblePressReturnsBeforeTheWindowOpens();
    void namesInTheAccessibilityTree_data();
    void namesInTheAccessibilityTree();
    void everyFocusableControlHasAName();
    void closeHotSpots_data();
    void closeHotSpots();
    void failingShowHandlerIsReportedAndTheMenuStillShows();

    void lifeCycleWithTheTimers();
    void clickOnTheSplashKeepsItVisible();
    void closingTheSplashEndsTheRun();

private:
    void restoreBook();

    ScratchBase m_scratch;
    std::unique_ptr<BoxRecorder> m_boxes;
    QTemporaryDir m_bin;
    QByteArray m_path;
};

void MenuTest::restoreBook()
{
    content::installBookPackage(content::Package::fromPackageFile(QStringLiteral(HAFEZ_BOOK_PACKAGE)));
}

void MenuTest::initTestCase()
{
    if (!QFile::exists(QStringLiteral(HAFEZ_BOOK_PACKAGE)))
        QSKIP("the book package has not been built (target hafez)");
    restoreBook();
    m_boxes = std::make_unique<BoxRecorder>();
    windows::CreateWindows();
    QVERIFY(splashf && windows::Form1 && windows::bookf && windows::htmlf && mainf && windows::searchf);
    m_path = qgetenv("PATH");
}

void MenuTest::cleanupTestCase()
{
    windows::DestroyWindows();
}

void MenuTest::init()
{
    m_boxes->boxes.clear();
}

void MenuTest::cleanup()
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *skinned = qobject_cast<app::SkinnedWindow *>(w))
            skinned->hide();
    app::disable(splashf->Timer1);
    app::disable(splashf->Timer2);
    app::disable(mainf->Timer1);
    qputenv("PATH", m_path);
}

void MenuTest::windowsAfterShow_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<bool>("stayOnTop");
    QTest::addColumn<bool>("keyPreview");
    QTest::addColumn<QString>("picture");
    QTest::addColumn<QString>("role");
    QTest::newRow("splash") << "splashf" << QSize(552, 316) << false << false << "image1"
                            << "";
    QTest::newRow("main menu") << "mainf" << QSize(640, 480) << true << false << "image2"
                               << "منوی اصلی";
    QTest::newRow("search") << "searchf" << QSize(640, 251) << true << true << "image3"
                            << "جستجو";
    QTest::newRow("reader") << "bookf" << QSize(800, 600) << true << true << "image4"
                            << "فهرست و متن";
    QTest::newRow("page viewer") << "htmlf" << QSize(800, 600) << true << false << "image5"
                                 << "صفحه";
}

void MenuTest::windowsAfterShow()
{
    QFETCH(QString, name);
    QFETCH(QSize, size);
    QFETCH(bool, stayOnTop);
    QFETCH(bool, keyPreview);
    QFETCH(QString, picture);
    QFETCH(QString, role);

    app::SkinnedWindow *w = nullptr;
    for (QWidget *top : QApplication::topLevelWidgets())
        if (top->objectName() == name)
            w = qobject_cast<app::SkinnedWindow *>(top);
    QVERIFY(w);
    if (w->traits().sizeAtShow.isValid())
        w->setFixedSize(300, 200); // whatever size it had before
    w->Show();
    QVERIFY(w->isVisible());
    QCOMPARE(w->size(), size);
    // Fixed-size hints, so that no window manager offers a resize.
    QCOMPARE(w->minimumSize(), size);
    QCOMPARE(w->maximumSize(), size);
    // Task bars and window switchers show the application and the role.
    const QString title = role.isEmpty() ? app::ApplicationTitle()
                                         : app::ApplicationTitle() + QStringLiteral(" \u2013 ") + role;
    QCOMPARE(w->windowTitle(), title);
    QCOMPARE(bool(w->windowFlags() & Qt::FramelessWindowHint), true);
    QCOMPARE(bool(w->windowFlags() & Qt::WindowStaysOnTopHint), stayOnTop);
    QCOMPARE(w->traits().keyPreview, keyPreview);
    QCOMPARE(w->traits().picture, picture);
    QCOMPARE(w->palette().color(QPalette::Window), QColor(Qt::black));
    const QRect area = w->screen()->availableGeometry();
    QVERIFY(qAbs(w->geometry().center().x() - area.center().x()) <= 1);
    QVERIFY(qAbs(w->geometry().center().y() - area.center().y()) <= 1);

    // This build's book has every picture but the page viewer's.
    if (content::bookPackage().find(picture, u"jpg")) {
        QVERIFY(!w->Image1->pixmap().isNull());
        QVERIFY(w->Image1->geometry().contains(QRect({0, 0}, w->Image1->pixmap().size())));
    } else {
        QVERIFY(m_boxes->texts().contains(QStringLiteral("Resource %1 not found.").arg(picture)));
    }
    QVERIFY(!QFile::exists(content::ScratchFile(w->traits().scratchName)));
}

void MenuTest::workWindowIsNeverShown()
{
    QCOMPARE(windows::Form1->size(), QSize(820, 620));
    QCOMPARE(windows::Form1->windowTitle(), QStringLiteral("Form1"));
    QVERIFY(windows::Form1->isWindow());
    QVERIFY(!windows::Form1->isVisible());
    QVERIFY(windows::Form1->PrintDocument->isReadOnly());
}

void MenuTest::contentsLines_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("lines");
    QTest::newRow("empty") << "" << QStringList{};
    QTest::newRow("no line break") << "1.\tA" << QStringList{"1.\tA"};
    QTest::newRow("final line break") << "a\r\nb\r\n" << QStringList{"a", "b"};
    QTest::newRow("final empty line counts once") << "a\r\n\r\n" << QStringList{"a", ""};
    QTest::newRow("only a line break") << "\r\n" << QStringList{""};
    QTest::newRow("lone CR and LF stay in the line") << "a\nb\rc\r\nd" << QStringList{"a\nb\rc", "d"};
    QTest::newRow("never trimmed") << "  a \t\r\n\t" << QStringList{"  a \t", "\t"};
}

void MenuTest::contentsLines()
{
    QFETCH(QString, text);
    QFETCH(QStringList, lines);
    content::ContentsList store;
    store.setText(QStringLiteral("old\r\nlines\r\n"));
    store.setText(text);
    QCOMPARE(store.lines(), lines);
    QCOMPARE(store.lineCount(), lines.size());
    if (!lines.isEmpty())
        QCOMPARE(store.line(lines.size()), lines.last());
}

void MenuTest::contentsHoldOneLinePerChapter()
{
    const int chapters = chaptersInPackage();
    QVERIFY(chapters > 0);
    windows::Form1->LoadContents(content::ScratchFile(u"1.txt"));
    QCOMPARE(windows::Form1->ContentsStore.lineCount(), chapters);
    mainf->Show(); // reloads them
    QCOMPARE(windows::Form1->ContentsStore.lineCount(), chapters);
    QVERIFY(!QFile::exists(content::ScratchFile(u"x.txt")));
    QVERIFY(!QFile::exists(content::ScratchFile(u"1.txt")));

    // The lines are the contents text's lines, decoded from code page 1256.
    QFile source(QStringLiteral(HAFEZ_SOURCE_DIR "/resources/contents.txt"));
    QVERIFY(source.open(QIODevice::ReadOnly));
    const QStringList lines = richtext::decodeCodePage(source.readAll(), 1256).split(QStringLiteral("\r\n"));
    QCOMPARE(windows::Form1->ContentsStore.line(1), lines.at(0));
    QCOMPARE(windows::Form1->ContentsStore.line(chapters), lines.at(chapters - 1));
}

void MenuTest::handCursorOverTheMenu()
{
    mainf->Show();
    QVERIFY(QTest::qWaitForWindowExposed(mainf));
    moveTo(mainf, {200, 300});
    QCOMPARE(mainf->cursor().shape(), Qt::ArrowCursor);
    for (app::HotSpot *spot : {mainf->Label4, mainf->Label5, mainf->Label7, mainf->Label1, mainf->Label8,
                               mainf->Label9, mainf->Label10, mainf->Label11}) {
        moveTo(mainf, {200, 300});
        moveTo(mainf, spot->geometry().center());
        QVERIFY2(mainf->cursor().shape() == Qt::PointingHandCursor, qPrintable(spot->objectName()));
    }
    // Straight from the minimise button onto the close button beside it.
    moveTo(mainf, {600, 15});
    QCOMPARE(mainf->cursor().shape(), Qt::PointingHandCursor);
    moveTo(mainf, {606, 15});
    QCOMPARE(mainf->cursor().shape(), Qt::PointingHandCursor);
    moveTo(mainf, {300, 200});
    QCOMPARE(mainf->cursor().shape(), Qt::ArrowCursor);
    // The hidden page-viewer entry gives no feedback.
    moveTo(mainf, mainf->Label6->geometry().center());
    QCOMPARE(mainf->cursor().shape(), Qt::ArrowCursor);
}

// A picture of the menu with every hot-spot outlined (the hidden one dashed),
// for a person to see that each sits on its painted button.
void MenuTest::hotSpotMap()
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
    QVERIFY(QDir().mkpath(QFileInfo(path).path()));
    QVERIFY(map.save(path));
    QCOMPARE(mainf->findChildren<app::HotSpot *>().size(), 9);
}

void MenuTest::readerAndSearchOpenModally_data()
{
    QTest::addColumn<QString>("hotSpot");
    QTest::addColumn<QString>("window");
    QTest::newRow("Label4 opens the reader") << "Label4"
                                             << "bookf";
    QTest::newRow("Label5 opens the search") << "Label5"
                                             << "searchf";
}

void MenuTest::readerAndSearchOpenModally()
{
    QFETCH(QString, hotSpot);
    QFETCH(QString, window);
    mainf->Show();
    QVERIFY(QTest::qWaitForWindowExposed(mainf));
    auto *target = window == QLatin1String("bookf") ? static_cast<app::SkinnedWindow *>(windows::bookf)
                                                    : static_cast<app::SkinnedWindow *>(windows::searchf);
    bool modalInside = false, menuStayed = false;
    QObject context;
    QTimer::singleShot(50, &context, [&] {
        modalInside = target->isVisible() && target->modalShown();
        menuStayed = mainf->isVisible();
        target->Close();
    });
    click(mainf->findChild<app::HotSpot *>(hotSpot));
    QVERIFY(modalInside); // the click returned only after the window closed
    QVERIFY(menuStayed);
    QVERIFY(!target->isVisible());
    QVERIFY(mainf->isVisible());
}

void MenuTest::webSitesOpenThroughTheDesktopOpener()
{
    // A stand-in opener, first on PATH, that records its arguments.
    const QString log = m_bin.filePath(QStringLiteral("opened.txt"));
    const QString opener = m_bin.filePath(QStringLiteral("xdg-open"));
    QFile script(opener);
    QVERIFY(script.open(QIODevice::WriteOnly));
    script.write("#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"" + QFile::encodeName(log)
                 + ".part\"\n"
                   "mv \""
                 + QFile::encodeName(log) + ".part\" \"" + QFile::encodeName(log) + "\"\n");
    script.close();
    script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    qputenv("PATH", QFile::encodeName(m_bin.path()) + ':' + m_path);

    auto opened = [&log] {
        QFile f(log);
        if (!f.open(QIODevice::ReadOnly))
            return QStringList();
        QStringList args = QString::fromUtf8(f.readAll()).split(u'\n');
        args.removeLast();
        return args;
    };
    mainf->Show();
    QVERIFY(QTest::qWaitForWindowExposed(mainf));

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
        QTRY_COMPARE(opened(), QStringList{site.url});
    }

    // One argument, no shell: nothing in the address is interpreted.
    QFile::remove(log);
    const QString hostile =
        QStringLiteral("https://example.org/?a=1&b=$(touch %1/pwned);`id` \"q\"").arg(m_bin.path());
    app::OpenWebSite(hostile);
    QTRY_COMPARE(opened(), QStringList{hostile});
    QVERIFY(!QFile::exists(m_bin.filePath(QStringLiteral("pwned"))));
    QVERIFY2(m_boxes->boxes.isEmpty(), qPrintable(m_boxes->texts().join(u'|')));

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
    QCOMPARE(declared->Label7->accessibleName(), QStringLiteral("Home"));
    QVERIFY(!declared->Label1->isVisibleTo(declared.get()));
    QFile::remove(log);
    declared->Label7Click();
    QTRY_COMPARE(opened(), QStringList{QStringLiteral("https://example.org/home")});
    const auto undeclared = menuOf({});
    QVERIFY(undeclared->Label1->isVisibleTo(undeclared.get()));
    QFile::remove(log);
    undeclared->Label1Click();
    QTRY_COMPARE(opened(), QStringList{QStringLiteral(HAFEZ_WEBSITE_B)});
    restoreBook();
}

void MenuTest::missingOpenerShowsTheReason()
{
    QTemporaryDir empty;
    qputenv("PATH", QFile::encodeName(empty.path()));
    mainf->Show();
    click(mainf->Label7);
    click(mainf->Label1);
    QCOMPARE(m_boxes->boxes.size(), 2);
    for (const app::Box &box : std::as_const(m_boxes->boxes)) {
        QCOMPARE(box.kind, app::BoxKind::Error);
        QVERIFY2(box.text.contains(u"Cannot start xdg-open for https://")
                     && box.text.contains(u"No such file or directory"),
                 qPrintable(box.text));
    }
    QVERIFY(mainf->isVisible());
}

void MenuTest::printTheBook()
{
    // This process has no print spooler (CUPS_SERVER leads nowhere, set in
    // main), so the first job fails to start: the chapter staged for it stays.
    mainf->Show();
    content::DeleteScratchFile(content::ScratchFile(u"5.rtf"));
    click(mainf->Label8);
    QCOMPARE(m_boxes->boxes.size(), 1);
    QCOMPARE(m_boxes->boxes.first().kind, app::BoxKind::Error);
    // In Persian, with the framework's English beneath.
    QCOMPARE(m_boxes->boxes.first().text, app::ErrorBoxText(print::errors::noDefaultPrinter));
    QVERIFY(m_boxes->boxes.first().text.endsWith(u"\nThere is no default printer currently selected."));
    QVERIFY(QFileInfo(content::ScratchFile(u"5.rtf")).size() > 0);

    // With no contents lines there is nothing to print and nothing to say.
    m_boxes->boxes.clear();
    windows::Form1->ContentsStore.setText(u"");
    click(mainf->Label8);
    QVERIFY2(m_boxes->boxes.isEmpty(), qPrintable(m_boxes->texts().join(u'|')));
    windows::Form1->LoadContents(content::ScratchFile(u"x.txt"));
}

void MenuTest::hiddenEntryOpensThePageViewer()
{
    mainf->Show();
    QVERIFY(!mainf->Label6->isVisible());
    bool shown = false;
    QObject context;
    QTimer::singleShot(50, &context, [&] {
        shown = windows::htmlf->isVisible();
        windows::htmlf->Close();
    });
    app::guarded([] { mainf->Button3Click(); });
    // This build's book carries no page: the viewer says so instead of opening.
    if (content::bookPackage().find(u"first1", u"htm"))
        QVERIFY(shown);
    else
        QVERIFY(m_boxes->texts().contains(QStringLiteral("Resource first1 not found.")));
}

void MenuTest::minimise()
{
    mainf->Show();
    splashf->Show();
    windows::bookf->hide();
    click(mainf->Label10);
    QVERIFY(mainf->isMinimized());
    QVERIFY(splashf->isMinimized());
    QVERIFY(windows::bookf->isHidden());
    mainf->showNormal();
    QTRY_VERIFY(!splashf->isMinimized());
    QVERIFY(!mainf->isMinimized());
}

void MenuTest::keysOfTheMenu_data()
{
    QTest::addColumn<QString>("hotSpot");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<QString>("opens"); // window shown modally, or "" for none
    QTest::addColumn<bool>("menuStays");
    QTest::newRow("Space on the reader entry opens the reader")
        << "Label4" << int(Qt::Key_Space) << int(Qt::NoModifier) << "bookf" << true;
    QTest::newRow("Enter on the search entry opens the search")
        << "Label5" << int(Qt::Key_Return) << int(Qt::NoModifier) << "searchf" << true;
    QTest::newRow("keypad Enter on the reader entry opens the reader")
        << "Label4" << int(Qt::Key_Enter) << int(Qt::KeypadModifier) << "bookf" << true;
    QTest::newRow("Escape does nothing")
        << "Label4" << int(Qt::Key_Escape) << int(Qt::NoModifier) << "" << true;
    QTest::newRow("a letter does nothing") << "Label5" << int(Qt::Key_S) << int(Qt::NoModifier) << "" << true;
    QTest::newRow("Space on the exit closes the menu")
        << "Label11" << int(Qt::Key_Space) << int(Qt::NoModifier) << "" << false;
}

void MenuTest::keysOfTheMenu()
{
    QFETCH(QString, hotSpot);
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(QString, opens);
    QFETCH(bool, menuStays);
    splashf->hide();
    mainf->Show();
    QVERIFY(QTest::qWaitForWindowActive(mainf));
    app::SkinnedWindow *target = nullptr;
    if (opens == QLatin1String("bookf"))
        target = windows::bookf;
    else if (opens == QLatin1String("searchf"))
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
    auto *spot = mainf->findChild<app::HotSpot *>(hotSpot);
    spot->setFocus(Qt::TabFocusReason);
    QTest::keyClick(spot, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    QCOMPARE(modalInside, target != nullptr); // the key returned after it closed
    QCOMPARE(windows::bookf->isVisible() || windows::searchf->isVisible(), false);
    QCOMPARE(mainf->isVisible(), menuStays);
    QCOMPARE(splashf->isVisible(), !menuStays); // the way out starts at the splash
    QVERIFY2(m_boxes->boxes.isEmpty(), qPrintable(m_boxes->texts().join(u'|')));
}

void MenuTest::tabGoesThroughTheMenuButNotItsHiddenEntry()
{
    mainf->Show();
    QVERIFY(QTest::qWaitForWindowActive(mainf));
    mainf->Label4->setFocus(Qt::TabFocusReason);
    QStringList order;
    for (int i = 0; i < 8; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        order << QApplication::focusWidget()->objectName();
    }
    QCOMPARE(order,
             (QStringList{"Label5", "Label7", "Label1", "Label8", "Label11", "Label10", "Label9", "Label4"}));
    QCOMPARE(mainf->Label6->focusPolicy(), Qt::NoFocus);
}

// A screen reader waits for its press to return: the reader's modal display
// must start after the call, not inside it.
void MenuTest::accessiblePressReturnsBeforeTheWindowOpens()
{
    mainf->Show();
    QAccessibleInterface *face = QAccessible::queryAccessibleInterface(mainf->Label4);
    QVERIFY(face && face->actionInterface());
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
    QTRY_VERIFY(modalInside);
    QVERIFY(openedAfterThePress);
    QVERIFY(!windows::bookf->isVisible());
    QVERIFY(mainf->isVisible());
}

void MenuTest::namesInTheAccessibilityTree_data()
{
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("name");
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
    for (const auto &row : rows)
        QTest::addRow("%s %s", row.window, row.control)
            << QString::fromLatin1(row.window) << QString::fromLatin1(row.control)
            << QString::fromUtf8(row.name);
}

// Read as a screen reader reads them: from the window's interface down.
void MenuTest::namesInTheAccessibilityTree()
{
    QFETCH(QString, window);
    QFETCH(QString, control);
    QFETCH(QString, name);
    QWidget *top = nullptr;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->objectName() == window)
            top = w;
    QVERIFY(top);
    QAccessibleInterface *face = QAccessible::queryAccessibleInterface(top);
    QVERIFY(face);
    QCOMPARE(face->text(QAccessible::Name), top->windowTitle());
    QAccessibleInterface *found = nullptr;
    for (int i = 0; i < face->childCount() && !found; ++i) {
        QAccessibleInterface *child = face->child(i);
        if (child && child->object() && child->object()->objectName() == control)
            found = child;
    }
    QVERIFY(found);
    QCOMPARE(found->text(QAccessible::Name), name);
}

// Nothing the keyboard reaches is nameless to a screen reader.
void MenuTest::everyFocusableControlHasAName()
{
    for (QWidget *top : QApplication::topLevelWidgets()) {
        if (!qobject_cast<app::SkinnedWindow *>(top))
            continue;
        for (QWidget *control : top->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
            if (control->focusPolicy() == Qt::NoFocus || !control->isVisibleTo(top))
                continue;
            QAccessibleInterface *face = QAccessible::queryAccessibleInterface(control);
            QVERIFY(face);
            QVERIFY2(!face->text(QAccessible::Name).isEmpty(),
                     qPrintable(top->objectName() + u' ' + control->objectName()));
        }
    }
}

void MenuTest::closeHotSpots_data()
{
    QTest::addColumn<QString>("hotSpot");
    QTest::newRow("Label9") << "Label9";
    QTest::newRow("Label11") << "Label11";
}

void MenuTest::closeHotSpots()
{
    QFETCH(QString, hotSpot);
    splashf->hide();
    bool closedInside = false;
    QObject context;
    QTimer::singleShot(50, &context, [&] {
        click(mainf->findChild<app::HotSpot *>(hotSpot));
        closedInside = !mainf->isVisible();
    });
    mainf->ShowModal();
    QVERIFY(closedInside);
    QVERIFY(!mainf->isVisible());
    // The splash is back, restarted by its show, and on its way out.
    QVERIFY(splashf->isVisible());
    QCOMPARE(splashf->Closing, quint8(1));
    QVERIFY(splashf->Timer2->isActive());
    QVERIFY(splashf->Timer1->isActive());
}

void MenuTest::failingShowHandlerIsReportedAndTheMenuStillShows()
{
    installPackage({picture(QStringLiteral("image2"), {640, 480})}); // no contents text
    const int before = windows::Form1->ContentsStore.lineCount();
    mainf->Show();
    restoreBook();
    QVERIFY(mainf->isVisible());
    QCOMPARE(m_boxes->texts(), QStringList{QStringLiteral("Resource text1 not found.")});
    QCOMPARE(windows::Form1->ContentsStore.lineCount(), before);
    QVERIFY(!mainf->Image1->pixmap().isNull());
}

// Splash, 3000 ms later the main menu, about 100 ms after that the splash
// hides; closing the menu brings the splash back and 1500 ms later the run ends.
void MenuTest::lifeCycleWithTheTimers()
{
    // Precise: a coarse timer may be 5 % off its interval.
    for (QTimer *timer : {splashf->Timer1, splashf->Timer2, mainf->Timer1})
        QCOMPARE(timer->timerType(), Qt::PreciseTimer);
    QStringList events;
    auto record = [&events](const char *what) { events.append(QString::fromLatin1(what)); };
    const auto connections = {
        connect(splashf, &app::SkinnedWindow::shown, this, [=] { record("splash shown"); }),
        connect(splashf, &app::SkinnedWindow::hidden, this, [=] { record("splash hidden"); }),
        connect(mainf, &app::SkinnedWindow::shown, this, [=] { record("menu shown"); }),
        connect(mainf, &app::SkinnedWindow::hidden, this, [=] { record("menu hidden"); }),
    };
    bool menuWasModal = false, splashTimerStopped = false;
    QObject context;
    when(
        &context, [] { return mainf->isVisible() && !splashf->isVisible(); },
        [&] {
            menuWasModal = mainf->modalShown();
            splashTimerStopped = !splashf->Timer1->isActive() && !mainf->Timer1->isActive();
            click(mainf->Label9);
        });
    QVERIFY(runUntilTerminated());
    for (const auto &c : connections)
        disconnect(c);

    QCOMPARE(events,
             (QStringList{"splash shown", "menu shown", "splash hidden", "splash shown", "menu hidden"}));
    QVERIFY(menuWasModal);
    QVERIFY(splashTimerStopped);
    QCOMPARE(splashf->Closing, quint8(1));
    QVERIFY(!splashf->Timer2->isActive());
}

// A click on the splash opens the menu at once and the splash stays; after the
// menu closes, a click on the splash ends the run before its timer does.
void MenuTest::clickOnTheSplashKeepsItVisible()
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
    QVERIFY(runUntilTerminated());
    QVERIFY(splashStayed);
    QVERIFY(timersStopped);
    QVERIFY(endedByClick);
    QVERIFY(splashf->Timer2->isActive()); // the run ended before it fired
}

// The splash is the main window: closing it ends the run, before the menu.
void MenuTest::closingTheSplashEndsTheRun()
{
    QObject context;
    bool menuOpened = false;
    connect(mainf, &app::SkinnedWindow::shown, &context, [&] { menuOpened = true; });
    when(
        &context, [] { return splashf->isVisible(); }, [] { splashf->close(); });
    QVERIFY(runUntilTerminated());
    QVERIFY(!menuOpened);
    QVERIFY(!splashf->isVisible());
}

int main(int argc, char **argv)
{
    // No print spooler for this process: a whole-book print must fail at its
    // first job, never send 168 jobs to a printer of the machine.
    qputenv("CUPS_SERVER", "/nonexistent/hafez-test-cups.sock");
    app::Application application(argc, argv);
    MenuTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "menu_test.moc"
