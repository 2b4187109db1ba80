// The skinned-window layer on its own: placement, background, hot-spots and
// the hand cursor, modal display, key preview, minimise, the message boxes and
// the error boundary.

#include "app/application.h"
#include "app/errorbox.h"
#include "app/skin.h"
#include "content/failure.h"
#include "content/staging.h"
#include "fixture.h"

#include <QAccessible>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

using namespace testing_shell;

namespace {

// Records what the base class asks of its handlers. The show handler notes the size before it
// calls the base handler, so the count and the size are kept even when the base handler throws, as
// it does for a picture that is not in the package.
class TestWindow : public app::SkinnedWindow {
public:
    explicit TestWindow(const app::WindowTraits &traits) : SkinnedWindow(traits) { }
    int shows = 0, closes = 0;
    QList<int> keys;
    QSize sizeSeenByShowHandler;

protected:
    void FormShow() override
    {
        ++shows;
        sizeSeenByShowHandler = size();
        SkinnedWindow::FormShow();
    }
    void FormKeyDown(int key, Qt::KeyboardModifiers) override { keys.append(key); }
    void FormClose() override { ++closes; }
};

// The size at creation and the size at show differ on purpose, so the tests can tell which of the
// two is in force.
app::WindowTraits readerLike()
{
    return {.clientSize = {792, 578},
            .sizeAtShow = {800, 600},
            .stayOnTop = true,
            .keyPreview = true,
            .picture = QStringLiteral("image4"),
            .scratchName = QStringLiteral("4.jpg"),
            .pictureRect = {0, 0, 800, 600}};
}

// No separate size at show and no key preview: the window keeps its client size and its keys are
// not recorded.
app::WindowTraits menuLike()
{
    return {.clientSize = {640, 480},
            .stayOnTop = true,
            .picture = QStringLiteral("image2"),
            .scratchName = QStringLiteral("2.jpg"),
            .pictureRect = {0, 0, 640, 480}};
}

// A window with the marks the skins paint: a close mark in the title bar and
// another at its foot, a minimise mark. Its handlers say what they were asked.
class MarkedWindow : public TestWindow {
public:
    explicit MarkedWindow(bool escapeCloses) : TestWindow(menuLike())
    {
        // The description names the members that receive the new hot-spots, so this must run in
        // the constructor's body, after their initialisers have set them to null. Close1 and
        // Minimise give no spoken text and get the standard names; Exit brings its own. Both close
        // marks share one click handler.
        app::addWindowMarks<MarkedWindow>(
            this,
            {.close = {{&MarkedWindow::Close1, "Close1", {604, 5, 33, 25}},
                       {&MarkedWindow::Exit, "Exit", {553, 443, 73, 25}, QStringLiteral("خروج")}},
             .minimise = {&MarkedWindow::Minimise, "Minimise", {570, 6, 33, 25}},
             .closeClick = &MarkedWindow::closeClick,
             .minimiseClick = &MarkedWindow::minimiseClick,
             .mouseMove = &MarkedWindow::hand,
             .mouseLeave = &MarkedWindow::noHand,
             .escapeCloses = escapeCloses});
    }
    app::HotSpot *Close1 = nullptr, *Exit = nullptr, *Minimise = nullptr;
    // The handlers add to this list in the order they are called, so comparing the whole list also
    // shows a call that came twice or went to the wrong handler.
    QStringList calls;

    void closeClick() { calls << QStringLiteral("close"); }
    void minimiseClick() { calls << QStringLiteral("minimise"); }
    void hand() { setHandCursor(); }
    void noHand() { setDefaultCursor(); }
};

QPoint centreOf(const QWidget &w)
{
    // The window's coordinates are needed because the pointer helpers below send their events to
    // the window and not to the widget.
    return w.mapTo(w.window(), w.rect().center());
}

// Real pointer moves through the window system path, so that Qt itself
// produces the enter and leave events.
void moveTo(QWidget *window, QPoint p)
{
    // windowHandle() is null until the native window exists, so the window has to be shown before
    // this is called.
    QTest::mouseMove(window->windowHandle(), p);
    QCoreApplication::processEvents();
}

void clickAt(QWidget *window, QPoint p)
{
    // The click goes to the window, and Qt picks the widget under the point. That is what lets a
    // test show that a hidden hot-spot is passed over; a click sent straight to the widget would
    // prove nothing.
    QTest::mouseClick(window->windowHandle(), Qt::LeftButton, {}, p);
    QCoreApplication::processEvents();
}

} // namespace

// The book's pictures, and a scratch folder of the test's own.
class SkinTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // These three are the pictures the windows below ask for. "image9" is left out, and the
        // test of the failing show handler depends on that.
        installPackage({picture(QStringLiteral("image4"), {800, 600}),
                        picture(QStringLiteral("image2"), {640, 480}),
                        picture(QStringLiteral("image3"), {640, 251})});
    }

    // As a member it is built before SetUp runs and lives until after TearDown, so the scratch
    // folder is there for the package and for the test body.
    ScratchBase m_scratch;
};

TEST_F(SkinTest, PlacementAndBackground)
{
    TestWindow w(readerLike());
    // Before the first show the window has its client size, 792 by 578; the 800 by 600 comes with
    // Show().
    ASSERT_EQ(w.size(), QSize(792, 578));
    ASSERT_EQ(w.minimumSize(), w.maximumSize());
    ASSERT_TRUE(w.windowFlags() & Qt::FramelessWindowHint);
    ASSERT_TRUE(w.windowFlags() & Qt::WindowStaysOnTopHint);
    ASSERT_EQ(w.palette().color(QPalette::Window), QColor(Qt::black));

    w.Show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    ASSERT_EQ(w.shows, 1);
    // The handler already saw the new size, so the resize comes before FormShow and not after it.
    ASSERT_EQ(w.sizeSeenByShowHandler, QSize(800, 600));
    ASSERT_EQ(w.size(), QSize(800, 600));
    const QRect area = w.screen()->availableGeometry();
    // The expected place is the middle of the screen's available area, which leaves out panels and
    // need not start at 0, 0; hence the area's top left corner in the sum.
    ASSERT_EQ(w.geometry().center(),
              QRect(area.topLeft(), QSize(800, 600))
                  .translated((area.width() - 800) / 2, (area.height() - 600) / 2)
                  .center());
    ASSERT_EQ(w.Image1->geometry(), QRect(0, 0, 800, 600));
    ASSERT_EQ(w.Image1->pixmap().size(), QSize(800, 600));
    // The scratch copy of the picture is gone once the picture has been loaded.
    ASSERT_FALSE(QFile::exists(content::ScratchFile(u"4.jpg")));

    // Later shows set the size again but leave the window where it was.
    const QPoint placed = w.pos();
    w.hide();
    // With minimum and maximum both at 800 by 600 this resize is held to those bounds. To really
    // shrink the window the bounds themselves must change, which setFixedSize does further down.
    w.resize(300, 200);
    w.move(placed + QPoint(40, 30));
    w.Show();
    ASSERT_EQ(w.shows, 2);
    ASSERT_EQ(w.size(), QSize(800, 600));
    // A window manager offers no resize: the hints pin the size shown.
    ASSERT_EQ(w.minimumSize(), QSize(800, 600));
    ASSERT_EQ(w.maximumSize(), QSize(800, 600));
    ASSERT_EQ(w.pos(), placed + QPoint(40, 30));
    // Even one that was forced to another size gets the size again.
    w.hide();
    w.setFixedSize(300, 200);
    w.Show();
    ASSERT_EQ(w.size(), QSize(800, 600));
    ASSERT_EQ(w.maximumSize(), QSize(800, 600));
}

TEST_F(SkinTest, SecondRunningCopyIsPlacedApart)
{
    // Another copy holds the first slot, as a copy started earlier does.
    ScratchBase second;
    // The test acts as the other copy: it makes the base folder, open to its owner alone, and
    // locks the first slot's file in it before this process asks for a slot.
    const QString base = second.path() + QStringLiteral("/base");
    ASSERT_TRUE(QDir().mkpath(base));
    QFile::setPermissions(base, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const int first =
        ::open(QFile::encodeName(base + QStringLiteral("/1.lock")).constData(), O_RDWR | O_CREAT, 0600);
    // A flock lock belongs to the open file, not to the process. A second open of the same file
    // therefore meets the lock even here, within one process, just as it would from another copy.
    ASSERT_TRUE(first >= 0 && ::flock(first, LOCK_EX | LOCK_NB) == 0);
    // The slot must be settled before the window is shown, since its place depends on the slot
    // number.
    ASSERT_EQ(content::scratch::slotNumber(), 2);

    TestWindow w(menuLike());
    w.Show();
    const QRect area = w.screen()->availableGeometry();
    const QPoint centred = area.topLeft() + QPoint((area.width() - 640) / 2, (area.height() - 480) / 2);
    // The second copy stands 32 pixels to the right of and below the centred place, so it does not
    // cover the first exactly.
    ASSERT_EQ(w.pos(), centred + QPoint(32, 32));

    w.hide();
    ::close(first);
    // Closing the file gave up the lock. The base goes back to the fixture's folder because the
    // local one is deleted at the end of this test.
    content::scratch::setBaseForTesting(m_scratch.path() + QStringLiteral("/base"));
}

TEST_F(SkinTest, WindowsCarryTheProgramIcon)
{
    const QList<QSize> sizes = app::programIcon().availableSizes();
    for (int side : {16, 24, 32, 48, 64, 128, 256, 512})
        ASSERT_TRUE(sizes.contains(QSize(side, side))) << qPrintable(QString::number(side));
    TestWindow w(menuLike());
    // The window is given no icon here, so an equal set of sizes shows that it took the program's.
    ASSERT_EQ(w.windowIcon().availableSizes(), sizes);
}

TEST_F(SkinTest, PictureFillsTheClientArea)
{
    // Without a picture rectangle the picture takes the whole client area and follows it when the
    // size changes, as the step to 700 by 300 shows.
    TestWindow w({.clientSize = {640, 251},
                  .stayOnTop = true,
                  .keyPreview = true,
                  .picture = QStringLiteral("image3"),
                  .scratchName = QStringLiteral("3.jpg")});
    w.Show();
    ASSERT_EQ(w.size(), QSize(640, 251));
    ASSERT_EQ(w.Image1->geometry(), QRect(0, 0, 640, 251));
    w.setFixedSize(700, 300);
    ASSERT_EQ(w.Image1->geometry(), QRect(0, 0, 700, 300));
}

TEST_F(SkinTest, FailingShowHandlerStillShows)
{
    BoxRecorder boxes;
    app::WindowTraits traits = menuLike();
    // The show handler fails because the package has no such picture. The failure must end in one
    // error box and not leave Show(), and the window must appear at its proper size all the same.
    traits.picture = QStringLiteral("image9");
    TestWindow w(traits);
    w.Show();
    ASSERT_TRUE(w.isVisible());
    ASSERT_EQ(w.size(), QSize(640, 480));
    ASSERT_EQ(boxes.texts(), QStringList{QStringLiteral("Resource image9 not found.")});
    ASSERT_EQ(boxes.boxes.first().kind, app::BoxKind::Error);
}

TEST_F(SkinTest, HandCursorFollowsHotSpots)
{
    TestWindow w(menuLike());
    auto *a = new app::HotSpot(&w, QStringLiteral("A"), {496, 128, 129, 49}, QStringLiteral("الف"));
    auto *b = new app::HotSpot(&w, QStringLiteral("B"), {496, 186, 129, 49}, QStringLiteral("ب"));
    for (app::HotSpot *spot : {a, b}) {
        // Both hot-spots change the cursor of the window they share. The order of the leave and
        // move signals therefore decides what is shown when the pointer passes between them.
        QObject::connect(spot, &app::HotSpot::mouseMoved, &w, &app::SkinnedWindow::setHandCursor);
        QObject::connect(spot, &app::HotSpot::mouseLeft, &w, &app::SkinnedWindow::setDefaultCursor);
    }
    w.Show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));

    moveTo(&w, {100, 100});
    ASSERT_EQ(w.cursor().shape(), Qt::ArrowCursor);
    moveTo(&w, centreOf(*a));
    ASSERT_EQ(w.cursor().shape(), Qt::PointingHandCursor);
    // A widget without a cursor of its own shows its parent's. If the hot-spot had one, it would
    // hide the hand set on the window.
    ASSERT_TRUE(!a->testAttribute(Qt::WA_SetCursor)); // the hot-spot itself keeps the default
    // Straight from one hot-spot onto the next: the leave of the first comes
    // before the move over the second, so the hand stays.
    moveTo(&w, {550, 176});
    moveTo(&w, {550, 190});
    ASSERT_EQ(w.cursor().shape(), Qt::PointingHandCursor);
    moveTo(&w, {300, 300});
    ASSERT_EQ(w.cursor().shape(), Qt::ArrowCursor);
}

TEST_F(SkinTest, InvisibleHotSpotIsInert)
{
    TestWindow w(menuLike());
    auto *hidden =
        new app::HotSpot(&w, QStringLiteral("Label6"), {232, 8, 129, 49}, QStringLiteral("صفحه"), false);
    // Connected as for a visible hot-spot, so an unchanged cursor means that no signal came and
    // not that nobody listened.
    QObject::connect(hidden, &app::HotSpot::mouseMoved, &w, &app::SkinnedWindow::setHandCursor);
    QSignalSpy clicks(hidden, &app::HotSpot::clicked);
    w.Show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    ASSERT_TRUE(!hidden->isVisible());

    moveTo(&w, {290, 30});
    ASSERT_EQ(w.cursor().shape(), Qt::ArrowCursor);
    clickAt(&w, {290, 30});
    // Besides the pointer and the click, a press from code must be refused too. The point 290, 30
    // lies inside the hidden rectangle, so the click is aimed correctly.
    hidden->press();
    ASSERT_EQ(clicks.count(), 0);
}

TEST_F(SkinTest, HotSpotIsAnAccessibleButton)
{
    TestWindow w(menuLike());
    auto *spot = new app::HotSpot(&w, QStringLiteral("Label9"), {604, 5, 33, 25}, QStringLiteral("بستن"));
    QSignalSpy clicks(spot, &app::HotSpot::clicked);
    w.Show();
    QAccessibleInterface *face = QAccessible::queryAccessibleInterface(spot);
    ASSERT_TRUE(face);
    ASSERT_EQ(face->role(), QAccessible::Button);
    ASSERT_EQ(face->text(QAccessible::Name), QStringLiteral("بستن"));
    ASSERT_TRUE(face->actionInterface());
    ASSERT_EQ(face->actionInterface()->actionNames(), QStringList{QAccessibleActionInterface::pressAction()});
    // The press returns first; the click follows from the event loop.
    face->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    // Still zero straight after the action: a handler that opens a modal window would otherwise
    // hold up the assistive program that asked for the press.
    ASSERT_EQ(clicks.count(), 0);
    QTest::qWaitFor([&] { return clicks.count() == 1; });
    ASSERT_EQ(clicks.count(), 1);
    // One more round of events would bring out a second click if the press had been queued twice.
    QCoreApplication::processEvents();
    ASSERT_EQ(clicks.count(), 1);
}

TEST_F(SkinTest, HotSpotsTakeTheFocusByTabAndShowIt)
{
    TestWindow w(menuLike());
    auto *first = new app::HotSpot(&w, QStringLiteral("A"), {10, 100, 60, 30}, QStringLiteral("a"));
    auto *hidden = new app::HotSpot(&w, QStringLiteral("H"), {110, 100, 60, 30}, QStringLiteral("h"), false);
    auto *second = new app::HotSpot(&w, QStringLiteral("B"), {210, 100, 60, 30}, QStringLiteral("b"));
    auto *edit = new QLineEdit(&w);
    edit->setGeometry(310, 100, 100, 25);
    ASSERT_EQ(hidden->focusPolicy(), Qt::NoFocus);
    w.Show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));

    // A click presses without taking the focus from where it was.
    edit->setFocus();
    // The point lies in the second hot-spot, which spans x 210 to 269 and y 100 to 129.
    clickAt(&w, {240, 115});
    ASSERT_TRUE(edit->hasFocus());

    // Tab goes round the visible hot-spots; the hidden one is skipped.
    QList<QWidget *> visited;
    // Focus moves in the order the widgets were created. Starting from the edit, the last of them,
    // three steps go round to the first hot-spot, the second, and back to the edit.
    for (int i = 0; i < 3; ++i) {
        // The key goes to whichever widget has the focus at that moment; sending it to the edit
        // again would not move on from the place reached.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        visited.append(QApplication::focusWidget());
    }
    ASSERT_EQ(visited, (QList<QWidget *>{first, second, edit}));

    // The mark: a gold outline over the picture on the focused hot-spot only.
    const QColor gold(255, 200, 40);
    // The whole window is grabbed so that the outline is seen as painted over the picture. The
    // sample is one pixel in from the hot-spot's top left corner, where the outline runs.
    auto edgeOf = [&w](QWidget *spot) {
        return w.grab().toImage().pixelColor(spot->geometry().topLeft() + QPoint(1, 1));
    };
    QTest::keyClick(edit, Qt::Key_Backtab);
    ASSERT_TRUE(second->hasFocus());
    ASSERT_EQ(edgeOf(second), gold);
    ASSERT_TRUE(edgeOf(first) != gold);
    QTest::keyClick(second, Qt::Key_Backtab);
    ASSERT_EQ(edgeOf(first), gold);
    ASSERT_TRUE(edgeOf(second) != gold);
}

// Space presses a focused hot-spot; Enter too, unless the window previews
// keys, where Enter is the window's own key.
TEST_F(SkinTest, KeysPressAFocusedHotSpot)
{
    // The clicks column is the number expected from one press and release. The same value serves
    // both rounds below, with zero for keys that must not press.
    const struct {
        const char *name;
        bool keyPreview;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        int clicks;
    } cases[] = {
        {"space", false, Qt::Key_Space, Qt::NoModifier, 1},
        {"return", false, Qt::Key_Return, Qt::NoModifier, 1},
        {"keypad enter", false, Qt::Key_Enter, Qt::KeypadModifier, 1},
        {"a letter", false, Qt::Key_A, Qt::NoModifier, 0},
        {"ctrl+space", false, Qt::Key_Space, Qt::ControlModifier, 0},
        {"space, keys previewed", true, Qt::Key_Space, Qt::NoModifier, 1},
        {"return, keys previewed", true, Qt::Key_Return, Qt::NoModifier, 0},
    };
    for (const auto &c : cases) {
        app::WindowTraits traits = menuLike();
        traits.keyPreview = c.keyPreview;
        // A new window for each case, so neither the recorded keys nor a pressed state carries
        // over.
        TestWindow w(traits);
        auto *spot = new app::HotSpot(&w, QStringLiteral("A"), {10, 100, 60, 30}, QStringLiteral("a"));
        QSignalSpy clicks(spot, &app::HotSpot::clicked);
        w.Show();
        spot->setFocus(Qt::TabFocusReason);
        QTest::keyClick(spot, c.key, c.modifiers);
        ASSERT_TRUE(clicks.count() == c.clicks) << c.name;
        // A held key presses once: its repeats do nothing.
        QTest::keyPress(spot, c.key, c.modifiers);
        // The last argument marks the event as an auto-repeat. It is sent between the press and
        // the release, as a keyboard does while a key is held.
        QKeyEvent repeat(QEvent::KeyPress, c.key, c.modifiers, QString(), true);
        QApplication::sendEvent(spot, &repeat);
        QTest::keyRelease(spot, c.key, c.modifiers);
        // The total covers both rounds: for Space 1 + 1 = 2. If the repeat counted as a press of
        // its own, it would be 3.
        ASSERT_TRUE(clicks.count() == 2 * c.clicks) << c.name;
        if (c.keyPreview)
            ASSERT_TRUE(w.keys.contains(c.key)) << c.name; // the window's rule saw it
    }
}

TEST_F(SkinTest, ShowModalReturnsWhenClosed)
{
    TestWindow w(menuLike());
    QObject context;
    bool visibleInside = false;
    Qt::WindowModality modality = Qt::NonModal;
    // ShowModal() does not return while the window is up, so the checks made during the display
    // come from a timer and are kept in variables until afterwards. The context object ties the
    // timer to this scope: were it to fire later, the captured references would be dangling.
    QTimer::singleShot(50, &context, [&] {
        visibleInside = w.isVisible() && w.modalShown();
        modality = w.windowModality();
        w.Close();
    });
    w.ShowModal();
    ASSERT_TRUE(visibleInside);
    ASSERT_EQ(modality, Qt::ApplicationModal);
    ASSERT_FALSE(w.isVisible());
    ASSERT_FALSE(w.modalShown());
    ASSERT_EQ(w.closes, 1);
    // The modality is taken back after the display, so a later plain Show() is not modal by
    // accident.
    ASSERT_EQ(w.windowModality(), Qt::NonModal);

    // Hiding, not only closing, ends the display too.
    QTimer::singleShot(20, &context, [&] { w.hide(); });
    w.ShowModal();
    ASSERT_FALSE(w.isVisible());
}

TEST_F(SkinTest, ShowModalOfVisibleWindowFails)
{
    TestWindow w(menuLike());
    w.Show();
    // The call must fail at once instead of starting a second display of a window that is already
    // up.
    ASSERT_THROW(w.ShowModal(), content::Failure);
}

TEST_F(SkinTest, NonModalShowTakesInputAboveAModalWindow)
{
    TestWindow search({.clientSize = {640, 251},
                       .picture = QStringLiteral("image3"),
                       .scratchName = QStringLiteral("3.jpg")});
    TestWindow reader(readerLike());
    // Both windows have a hot-spot at the same place, so a click that reached the wrong window
    // would be counted there.
    auto *onSearch = new app::HotSpot(&search, QStringLiteral("S"), {10, 10, 50, 50}, QStringLiteral("س"));
    auto *onReader = new app::HotSpot(&reader, QStringLiteral("R"), {10, 10, 50, 50}, QStringLiteral("ر"));
    QSignalSpy searchClicks(onSearch, &app::HotSpot::clicked);
    QSignalSpy readerClicks(onReader, &app::HotSpot::clicked);
    QObject::connect(onReader, &app::HotSpot::clicked, &reader, &app::SkinnedWindow::Close);

    bool readerTookInput = false;
    QObject context;
    QTimer::singleShot(30, &context, [&] {
        reader.Show(); // from inside the modal display of `search`
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&reader));
        clickAt(&reader, {30, 30});
        // Two facts in one: the click arrived, and the connected Close() hid the reader while the
        // search window was still in its modal display.
        readerTookInput = readerClicks.count() == 1 && !reader.isVisible();
        // Ends the modal display; ShowModal() below is waiting for it.
        search.Close();
    });
    search.ShowModal();
    ASSERT_TRUE(readerTookInput);
    ASSERT_EQ(searchClicks.count(), 0);
}

TEST_F(SkinTest, KeysArePreviewedOnceAndGoOn)
{
    TestWindow w(readerLike());
    auto *edit = new QLineEdit(&w);
    edit->setGeometry(569, 194, 141, 25);
    w.Show();
    edit->setFocus();
    QTest::keyClick(edit, Qt::Key_A);
    // A line edit ignores Enter, so Qt hands it on to the window itself.
    QTest::keyClick(edit, Qt::Key_Return);
    // The whole list is compared. Enter passes the edit and then the window, so a preview at both
    // stops would record it twice.
    ASSERT_EQ(w.keys, (QList<int>{Qt::Key_A, Qt::Key_Return}));
    // The letter still reached the edit, so the preview looks at a key without using it up.
    ASSERT_EQ(edit->text(), QStringLiteral("a"));

    TestWindow plain(menuLike());
    auto *other = new QLineEdit(&plain);
    plain.Show();
    QTest::keyClick(other, Qt::Key_B);
    ASSERT_TRUE(plain.keys.isEmpty());
    ASSERT_EQ(other->text(), QStringLiteral("b"));
}

TEST_F(SkinTest, MinimiseAndRestoreTogether)
{
    // The third window is not shown at first. Minimising and restoring must both leave it hidden
    // and act on the visible ones alone.
    TestWindow one(menuLike()), two(readerLike()), hidden(menuLike());
    one.Show();
    two.Show();
    app::MinimizeApplication();
    ASSERT_TRUE(one.isMinimized());
    ASSERT_TRUE(two.isMinimized());
    ASSERT_TRUE(hidden.isHidden());

    two.showNormal(); // as the window system does when the user restores it
    // The other window follows through the event loop and not within showNormal(), hence the wait.
    // The condition reads its state anew on each round.
    QTest::qWaitFor([&] { return bool(!one.isMinimized()); });
    ASSERT_FALSE(one.isMinimized());
    ASSERT_FALSE(two.isMinimized());
    ASSERT_TRUE(one.isVisible());
    ASSERT_TRUE(hidden.isHidden());
}

TEST_F(SkinTest, EnablingARunningTimerLeavesItRunning)
{
    QTimer timer;
    timer.setInterval(200);
    app::enable(&timer);
    // Taken right after the start, so it is close to the full 200 ms. After a wait of 60 ms about
    // 140 should remain; a second enable that restarted the timer would bring it back to about
    // 200.
    const int firstRemaining = timer.remainingTime();
    QTest::qWait(60);
    app::enable(&timer);
    ASSERT_TRUE(timer.isActive());
    ASSERT_TRUE(timer.remainingTime() < firstRemaining);
    app::disable(&timer);
    ASSERT_FALSE(timer.isActive());

    // The windows' timers are precise: a coarse one may be 5 % off.
    QObject owner;
    ASSERT_EQ(app::makeTimer(&owner, "Timer1", 3000, [] {})->timerType(), Qt::PreciseTimer);
}

// The title carries the application title and the window's role; a key of the
// window works from any of its controls and runs under the error boundary.
TEST_F(SkinTest, WindowTitleAndKeys)
{
    // An empty role gives the bare application title, without a dangling separator. Otherwise an
    // en dash with a space on either side joins the two.
    ASSERT_EQ(app::WindowTitle(QString()), app::ApplicationTitle());
    ASSERT_EQ(app::WindowTitle(QStringLiteral("متن")),
              app::ApplicationTitle() + QStringLiteral(" \u2013 متن"));
    app::WindowTraits traits = menuLike();
    traits.role = QStringLiteral("جستجو");
    TestWindow w(traits);
    ASSERT_EQ(w.windowTitle(), app::WindowTitle(QStringLiteral("جستجو")));
    QAccessibleInterface *face = QAccessible::queryAccessibleInterface(&w);
    ASSERT_TRUE(face);
    // A screen reader announces the same words that the title bar would show.
    ASSERT_EQ(face->text(QAccessible::Name), w.windowTitle());

    auto *edit = new QLineEdit(&w);
    int escapes = 0;
    app::addKey(&w, Qt::Key_Escape, [&escapes] {
        ++escapes;
        // Qt does not support exceptions passing through its event delivery, so the key's handler
        // has to be caught before control returns to Qt.
        throw content::Failure(QStringLiteral("handler failed"));
    });
    BoxRecorder boxes;
    w.Show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    // The focus is in a child and not on the window, which is the case that a key belonging to the
    // whole window must cover.
    edit->setFocus();
    QTest::keyClick(edit, Qt::Key_Escape);
    ASSERT_EQ(escapes, 1);
    // The box adds the closing full stop; the message was thrown without one.
    ASSERT_EQ(boxes.texts(), QStringList{QStringLiteral("handler failed.")});
}

// One description gives a window its close and minimise hot-spots: named,
// read out by what they do, wired to the window's handlers and its cursor
// handlers, and Escape where the window asks for it.
TEST_F(SkinTest, MarksAreBuiltFromTheirDescription)
{
    // The window is built both ways, since a mark that works says nothing about whether Escape was
    // wired.
    for (const bool escapeCloses : {true, false}) {
        SCOPED_TRACE(escapeCloses ? "Escape closes" : "Escape means nothing");
        MarkedWindow w(escapeCloses);
        auto *edit = new QLineEdit(&w);
        w.Show();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
        // The spoken name and the handler are listed apart because the two close marks differ in
        // name but must call the same handler.
        const struct {
            app::HotSpot *spot;
            const char *name;
            QString spoken, does;
        } marks[] = {
            {w.Close1, "Close1", app::names::close, QStringLiteral("close")},
            {w.Exit, "Exit", QStringLiteral("خروج"), QStringLiteral("close")},
            {w.Minimise, "Minimise", app::names::minimise, QStringLiteral("minimise")},
        };
        for (const auto &mark : marks) {
            SCOPED_TRACE(mark.name);
            // The pointer must have been filled in by the constructor; the lines below use it
            // without another check.
            ASSERT_TRUE(mark.spot);
            EXPECT_EQ(mark.spot->objectName(), QString::fromLatin1(mark.name));
            EXPECT_EQ(mark.spot->accessibleName(), mark.spoken);
            // Bare window first: without this step a hand left over from the mark before would
            // pass for one raised by this mark.
            moveTo(&w, {300, 200});
            EXPECT_EQ(w.cursor().shape(), Qt::ArrowCursor);
            moveTo(&w, centreOf(*mark.spot));
            EXPECT_EQ(w.cursor().shape(), Qt::PointingHandCursor);
            // Emptied before the click, so the comparison wants exactly one call and from this
            // click alone.
            w.calls.clear();
            clickAt(&w, centreOf(*mark.spot));
            EXPECT_EQ(w.calls, QStringList{mark.does});
        }
        w.calls.clear();
        edit->setFocus();
        QTest::keyClick(edit, Qt::Key_Escape);
        // The key is sent from the edit. Where Escape was not asked for, the list must stay empty,
        // so neither handler ran.
        EXPECT_EQ(w.calls, escapeCloses ? QStringList{QStringLiteral("close")} : QStringList());
    }
}
