// The message boxes and the error boundary. This program is built as
// "AppBoundary.Tests", so its application title is "Appboundary".

#include "app/application.h"
#include "app/errorbox.h"
#include "app/skin.h"
#include "content/failure.h"
#include "fixture.h"

#include <QAbstractButton>
#include <QFile>
#include <QLabel>
#include <QLibraryInfo>
#include <QMessageBox>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>
#include <stdexcept>

using namespace testing_shell;

namespace {

// An object whose event handler fails the way a window's handler can.
class Thrower : public QObject {
public:
    // Runs for each QEvent::User. Set it before such an event arrives: calling an empty
    // std::function throws std::bad_function_call.
    std::function<void()> fail;

protected:
    bool event(QEvent *e) override
    {
        // A throw from fail skips the base call below and leaves event() through Qt's delivery of
        // the event, the path these tests exercise.
        if (e->type() == QEvent::User)
            fail();
        return QObject::event(e);
    }
};

} // namespace

// The title is the executable's name cut at the dot, with the inner capital lowered:
// "AppBoundary.Tests" gives "Appboundary".
TEST(Boundary, TitleComesFromTheExecutable)
{
    ASSERT_EQ(app::ApplicationTitle(), QStringLiteral("Appboundary"));
}

// The error box adds a full stop after a letter of either script, a digit or a slash. Other
// endings in the table, and the empty text, stay as they are.
TEST(Boundary, FullStopRule)
{
    const struct {
        const char *name;
        QString message, shown;
    } cases[] = {
        {"ends in a letter", "Resource image9 not found", "Resource image9 not found."},
        {"ends in a digit", "error 53", "error 53."},
        {"ends in a full stop", "Done.", "Done."},
        {"ends in a bracket", "Printer (none)", "Printer (none)"},
        {"ends in an exclamation mark", "Stop!", "Stop!"},
        {"ends in a quote", "Cannot create file \"x\"", "Cannot create file \"x\""},
        {"ends in a slash", "a/", "a/."},
        {"ends in a Persian letter", QStringLiteral("خطا"), QStringLiteral("خطا.")},
        {"ends in a space", "a ", "a "},
        {"empty", "", ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The rule is checked twice: on the bare text function, and on the text that ShowErrorBox
        // really passes to a box.
        EXPECT_EQ(app::ErrorBoxText(c.message), c.shown);
        // A new recorder for each case, so the list compared below holds this case's box alone;
        // its destructor puts the previous hook back.
        BoxRecorder boxes;
        app::ShowErrorBox(c.message);
        EXPECT_EQ(boxes.texts(), QStringList{c.shown});
        // Stops the test before first() is called on an empty list.
        ASSERT_FALSE(boxes.boxes.isEmpty());
        EXPECT_EQ(boxes.boxes.first().caption, QStringLiteral("Appboundary"));
    }
}

// Three kinds of throw leave an event handler: the program's own failure and a standard exception
// show their message with a full stop added, anything else a fixed sentence.
TEST(Boundary, FailuresInEventsReachTheErrorBox)
{
    const struct {
        int kind; // 0 content::Failure, 1 std::exception, 2 anything else
        QString shown;
    } cases[] = {
        {0, "Resource text1 not found."},
        {1, "vector too long."},
        {2, "An unexpected error occurred."},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.shown.toStdString());
        const int kind = c.kind;
        BoxRecorder boxes;
        Thrower thrower;
        thrower.fail = [kind] {
            if (kind == 0)
                throw content::ResourceNotFound(QStringLiteral("text1"));
            if (kind == 1)
                throw std::length_error("vector too long");
            // An int carries no message, so this case reaches the fixed text.
            throw 42;
        };
        QCoreApplication::postEvent(&thrower, new QEvent(QEvent::User));
        // Delivers the posted event before returning, so no event loop is needed and the box is
        // already recorded on the next line.
        QCoreApplication::sendPostedEvents(&thrower);
        ASSERT_EQ(boxes.texts(), QStringList{c.shown});

        // The run goes on: later events are delivered as before.
        int delivered = 0;
        // The same object gets a harmless handler. The count of one box below shows that the
        // second delivery reported nothing.
        thrower.fail = [&delivered] { ++delivered; };
        QCoreApplication::postEvent(&thrower, new QEvent(QEvent::User));
        QCoreApplication::sendPostedEvents(&thrower);
        ASSERT_EQ(delivered, 1);
        ASSERT_EQ(boxes.boxes.size(), 1);
    }
}

TEST(Boundary, FailingHotSpotHandlerIsReportedAndTheWindowGoesOn)
{
    BoxRecorder boxes;
    // The window's picture is in the package so that showing the window adds no box about a
    // missing resource; the exact list of texts below depends on that.
    installPackage({picture(QStringLiteral("image2"), {640, 480})});
    ScratchBase scratch;
    app::SkinnedWindow w({.clientSize = {640, 480},
                          .picture = QStringLiteral("image2"),
                          .scratchName = QStringLiteral("2.jpg"),
                          .pictureRect = {0, 0, 640, 480}});
    auto *spot = new app::HotSpot(&w, QStringLiteral("Label8"), {496, 376, 129, 49}, QStringLiteral("چاپ"));
    int after = 0;
    // Connected before the counting slot, and Qt calls slots in the order of connection, so the
    // throw comes before the count could rise.
    QObject::connect(spot, &app::HotSpot::clicked, &w,
                     [] { throw content::Failure(QStringLiteral("No default printer")); });
    QObject::connect(spot, &app::HotSpot::clicked, &w, [&after] { ++after; });
    w.Show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    // Sent to the native window, so Qt itself finds the hot-spot under the point. 550,400 lies
    // inside it: it covers 496 to 624 across and 376 to 424 down.
    QTest::mouseClick(w.windowHandle(), Qt::LeftButton, {}, {550, 400});
    ASSERT_EQ(boxes.texts(), QStringList{QStringLiteral("No default printer.")});
    ASSERT_EQ(after, 0); // the failure left the handler at once
    ASSERT_TRUE(w.isVisible());
    // A second click must fail and report again, which shows that the hot-spot still answers after
    // the first throw.
    QTest::mouseClick(w.windowHandle(), Qt::LeftButton, {}, {550, 400});
    ASSERT_EQ(boxes.boxes.size(), 2);
}

// guarded returns true when the callable finishes and false when it throws; in the second case the
// failure ends up in a box and does not reach the caller.
TEST(Boundary, GuardedReportsAndSwallows)
{
    BoxRecorder boxes;
    ASSERT_TRUE(app::guarded([] {}));
    ASSERT_FALSE(app::guarded([] {
        throw content::CannotCreateFile(QStringLiteral("/x/5.rtf"), QStringLiteral("Permission denied"));
    }));
    ASSERT_EQ(boxes.texts(),
              QStringList{QStringLiteral("Cannot create file \"/x/5.rtf\". Permission denied.")});
}

// The real boxes, with no hook: a timer inspects and dismisses each one.
TEST(Boundary, RealBoxes)
{
    // The function pointer lets one loop drive both boxes. They differ in the icon and in the
    // text: ShowMessage leaves its message without the added full stop.
    const struct {
        void (*show)(const QString &);
        QString message, shown;
        QMessageBox::Icon icon;
    } cases[] = {
        {app::ShowErrorBox, QStringLiteral("Resource image5 not found"),
         QStringLiteral("Resource image5 not found."), QMessageBox::Critical},
        {app::ShowMessage, QStringLiteral("نتيجه اي يافت نشد"), QStringLiteral("نتيجه اي يافت نشد"),
         QMessageBox::NoIcon},
    };
    for (const auto &c : cases) {
        QString caption, text;
        QMessageBox::Icon icon = QMessageBox::NoIcon;
        qsizetype buttons = 0;
        bool found = false;
        // Started before the box opens, because showing it blocks. The box's own event loop fires
        // the timer, and the locals captured by reference are still alive then.
        QTimer::singleShot(100, [&] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            if (!box)
                return;
            caption = box->windowTitle();
            text = box->text();
            icon = box->icon();
            buttons = box->buttons().size();
            found = true;
            // Dismisses the box, which lets the blocked show call below return.
            box->button(QMessageBox::Ok)->click();
        });
        c.show(c.message);
        // Without this check the comparisons below would run on values that no box had filled in.
        ASSERT_TRUE(found);
        ASSERT_EQ(caption, QStringLiteral("Appboundary"));
        ASSERT_EQ(text, c.shown);
        ASSERT_EQ(icon, c.icon);
        ASSERT_EQ(buttons, 1);
    }
}

// Under a Persian interface the box's one button reads in Persian; the
// caption stays the application title, the text stays the program's own.
TEST(Boundary, StandardButtonsReadInTheInterfaceLanguage)
{
    const QString translations = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    if (!QFile::exists(translations + QStringLiteral("/qtbase_fa.qm")))
        GTEST_SKIP() << "Qt's Persian translation is not installed (qt6-translations-l10n)";
    ASSERT_TRUE(app::LoadQtTranslation(QLocale(QLocale::Persian, QLocale::Iran)));
    QString caption, text, ok;
    QTimer::singleShot(100, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box)
            return;
        caption = box->windowTitle();
        text = box->text();
        // Read before the click, while the box still exists.
        ok = box->button(QMessageBox::Ok)->text();
        box->button(QMessageBox::Ok)->click();
    });
    app::ShowErrorBox(QStringLiteral("Resource image5 not found"));
    // Back to Qt's English for the rest of the run.
    app::LoadQtTranslation(QLocale(QLocale::English, QLocale::UnitedStates));
    // Checked only now that English is back: a failed ASSERT returns at once and would otherwise
    // leave the Persian translation to later tests.
    ASSERT_EQ(ok, QStringLiteral("تأیید"));
    ASSERT_EQ(caption, QStringLiteral("Appboundary"));
    ASSERT_EQ(text, QStringLiteral("Resource image5 not found."));

    // A second box shows that the switch back took effect on the button.
    QString english;
    QTimer::singleShot(100, [&] {
        if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
            english = box->button(QMessageBox::Ok)->text();
            box->button(QMessageBox::Ok)->click();
        }
    });
    app::ShowMessage(QStringLiteral("x"));
    ASSERT_EQ(english, QStringLiteral("OK"));
}
