// A close of the main menu asked for while the whole book prints: the menu
// stays until the print has returned, then the run ends the usual way
// (splash back, Closing set, the run over 1500 ms later). Prints on the
// private spooler of tests/print/with-cups.sh; skips without it.

#include "windows_fixture.h"

#include "app/application.h"
#include "cupsjobs.h"
#include "honest.h"
#include "print/print.h"
#include "windows/main.h"
#include "windows/splash.h"

#include <QApplication>
#include <QTest>
#include <QTimer>

using windows::mainf;
using windows::splashf;

namespace {

QString longChapter(int lines)
{
    QStringList text;
    for (int i = 1; i <= lines; ++i)
        text << QStringLiteral("Line %1 of a chapter long enough for several pages").arg(i);
    return text.join(u'\n');
}

void click(app::HotSpot *spot)
{
    QTest::mouseClick(spot->window()->windowHandle(), Qt::LeftButton, {}, spot->geometry().center());
}

class CloseDuringPrint : public winfixture::WindowsTest {
protected:
    void TearDown() override
    {
        delete std::exchange(mainf, nullptr);
        delete std::exchange(splashf, nullptr);
        winfixture::WindowsTest::TearDown();
    }
};

TEST_F(CloseDuringPrint, MenuClosesOnlyAfterTheWholeBookPrintHasReturned)
{
    if (!printtest::Sandbox::present())
        HAFEZ_SKIP_OR_FAIL_IN_CI(printtest::Sandbox::absentReason());
    const QStringList chapters{longChapter(120), longChapter(120), longChapter(120)};
    auto entries = winfixture::entries({.chapters = chapters});
    entries.push_back(testing_shell::picture(QStringLiteral("image1"), {550, 315}));
    entries.push_back(testing_shell::picture(QStringLiteral("image2"), {640, 480}));
    testing_shell::installPackage(entries);
    splashf = new windows::Tsplashf;
    createWindows();
    mainf = new windows::Tmainf;
    const int jobsBefore = printtest::lastJobId(printtest::Sandbox::server());

    QStringList events;
    QObject context;
    const auto record = [&events](const QString &what) {
        events.append(print::printing() ? what + QStringLiteral(" while printing") : what);
    };
    QObject::connect(splashf, &app::SkinnedWindow::shown, &context,
                     [&] { record(QStringLiteral("splash shown")); });
    QObject::connect(splashf, &app::SkinnedWindow::hidden, &context,
                     [&] { record(QStringLiteral("splash hidden")); });
    QObject::connect(mainf, &app::SkinnedWindow::shown, &context,
                     [&] { record(QStringLiteral("menu shown")); });
    QObject::connect(mainf, &app::SkinnedWindow::hidden, &context,
                     [&] { record(QStringLiteral("menu hidden")); });

    // Watches the print from inside its event dispatch: the first time it
    // runs, the user clicks the menu's close; what shows right after is kept.
    bool closeClicked = false, menuStayed = false, splashStayedHidden = false, notClosing = false;
    QTimer watcher;
    watcher.setInterval(0);
    QObject::connect(&watcher, &QTimer::timeout, &context, [&] {
        if (closeClicked || !print::printing())
            return;
        closeClicked = true;
        record(QStringLiteral("close clicked"));
        click(mainf->Label9);
        menuStayed = mainf->isVisible();
        splashStayedHidden = !splashf->isVisible();
        notClosing = splashf->Closing == 0 && !splashf->Timer2->isActive();
    });

    // Once the menu is up and the splash gone, the user prints the book.
    QTimer starter;
    starter.setInterval(10);
    QObject::connect(&starter, &QTimer::timeout, &context, [&] {
        if (!mainf->isVisible() || splashf->isVisible())
            return;
        starter.stop();
        watcher.start();
        record(QStringLiteral("print clicked"));
        // The hot-spot's click, as its mouse click emits it under the error
        // boundary, so that nothing else is dispatched between the print's
        // return and the next line (a synthesised mouse click goes on to
        // process the events queued after it).
        app::guarded([] { emit mainf->Label8->clicked(); });
        record(QStringLiteral("print returned"));
        watcher.stop();
    });
    starter.start();

    bool watchdogFired = false;
    QTimer::singleShot(60000, &context, [&] {
        watchdogFired = true;
        QCoreApplication::exit(1);
    });
    app::guarded([] { splashf->Show(); });
    QApplication::exec();

    ASSERT_FALSE(watchdogFired);
    EXPECT_EQ(events,
              (QStringList{"splash shown", "menu shown", "splash hidden", "print clicked",
                           "close clicked while printing", "print returned", "splash shown", "menu hidden"}));
    EXPECT_TRUE(menuStayed);
    EXPECT_TRUE(splashStayedHidden);
    EXPECT_TRUE(notClosing);
    // The shutdown ran as usual: flag set, the 1500 ms timer fired and ended it.
    EXPECT_EQ(splashf->Closing, 1);
    EXPECT_FALSE(splashf->Timer2->isActive());
    EXPECT_TRUE(takeBoxes().empty());
    // Every chapter was printed.
    ASSERT_TRUE(printtest::waitUntilIdle(printtest::Sandbox::server(), 60));
    EXPECT_EQ(printtest::jobsAfter(printtest::Sandbox::server(), jobsBefore).size(), size_t(chapters.size()));
}

} // namespace
