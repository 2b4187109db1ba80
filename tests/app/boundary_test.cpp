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
#include <stdexcept>

using namespace testing_shell;

namespace {

// An object whose event handler fails the way a window's handler can.
class Thrower : public QObject {
public:
    std::function<void()> fail;

protected:
    bool event(QEvent *e) override
    {
        if (e->type() == QEvent::User)
            fail();
        return QObject::event(e);
    }
};

} // namespace

class BoundaryTest : public QObject {
    Q_OBJECT

private slots:
    void titleComesFromTheExecutable();
    void fullStopRule_data();
    void fullStopRule();
    void failuresInEventsReachTheErrorBox_data();
    void failuresInEventsReachTheErrorBox();
    void failingHotSpotHandlerIsReportedAndTheWindowGoesOn();
    void guardedReportsAndSwallows();
    void realBoxes();
    void standardButtonsReadInTheInterfaceLanguage();
};

void BoundaryTest::titleComesFromTheExecutable()
{
    QCOMPARE(app::ApplicationTitle(), QStringLiteral("Appboundary"));
}

void BoundaryTest::fullStopRule_data()
{
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("shown");
    QTest::newRow("ends in a letter") << "Resource image9 not found"
                                      << "Resource image9 not found.";
    QTest::newRow("ends in a digit") << "error 53"
                                     << "error 53.";
    QTest::newRow("ends in a full stop") << "Done."
                                         << "Done.";
    QTest::newRow("ends in a bracket") << "Printer (none)"
                                       << "Printer (none)";
    QTest::newRow("ends in an exclamation mark") << "Stop!"
                                                 << "Stop!";
    QTest::newRow("ends in a quote") << "Cannot create file \"x\""
                                     << "Cannot create file \"x\"";
    QTest::newRow("ends in a slash") << "a/"
                                     << "a/.";
    QTest::newRow("ends in a Persian letter") << QStringLiteral("خطا") << QStringLiteral("خطا.");
    QTest::newRow("ends in a space") << "a "
                                     << "a ";
    QTest::newRow("empty") << ""
                           << "";
}

void BoundaryTest::fullStopRule()
{
    QFETCH(QString, message);
    QFETCH(QString, shown);
    QCOMPARE(app::ErrorBoxText(message), shown);
    BoxRecorder boxes;
    app::ShowErrorBox(message);
    QCOMPARE(boxes.texts(), QStringList{shown});
    QCOMPARE(boxes.boxes.first().caption, QStringLiteral("Appboundary"));
}

void BoundaryTest::failuresInEventsReachTheErrorBox_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("shown");
    QTest::newRow("content::Failure") << 0 << "Resource text1 not found.";
    QTest::newRow("std::exception") << 1 << "vector too long.";
    QTest::newRow("anything else") << 2 << "An unexpected error occurred.";
}

void BoundaryTest::failuresInEventsReachTheErrorBox()
{
    QFETCH(int, kind);
    QFETCH(QString, shown);
    BoxRecorder boxes;
    Thrower thrower;
    thrower.fail = [kind] {
        if (kind == 0)
            throw content::ResourceNotFound(QStringLiteral("text1"));
        if (kind == 1)
            throw std::length_error("vector too long");
        throw 42;
    };
    QCoreApplication::postEvent(&thrower, new QEvent(QEvent::User));
    QCoreApplication::sendPostedEvents(&thrower);
    QCOMPARE(boxes.texts(), QStringList{shown});

    // The run goes on: later events are delivered as before.
    int delivered = 0;
    thrower.fail = [&delivered] { ++delivered; };
    QCoreApplication::postEvent(&thrower, new QEvent(QEvent::User));
    QCoreApplication::sendPostedEvents(&thrower);
    QCOMPARE(delivered, 1);
    QCOMPARE(boxes.boxes.size(), 1);
}

void BoundaryTest::failingHotSpotHandlerIsReportedAndTheWindowGoesOn()
{
    BoxRecorder boxes;
    installPackage({picture(QStringLiteral("image2"), {640, 480})});
    ScratchBase scratch;
    app::SkinnedWindow w({.clientSize = {640, 480},
                          .picture = QStringLiteral("image2"),
                          .scratchName = QStringLiteral("2.jpg"),
                          .pictureRect = {0, 0, 640, 480}});
    auto *spot = new app::HotSpot(&w, QStringLiteral("Label8"), {496, 376, 129, 49}, QStringLiteral("چاپ"));
    int after = 0;
    connect(spot, &app::HotSpot::clicked, &w,
            [] { throw content::Failure(QStringLiteral("No default printer")); });
    connect(spot, &app::HotSpot::clicked, &w, [&after] { ++after; });
    w.Show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QTest::mouseClick(w.windowHandle(), Qt::LeftButton, {}, {550, 400});
    QCOMPARE(boxes.texts(), QStringList{QStringLiteral("No default printer.")});
    QCOMPARE(after, 0); // the failure left the handler at once
    QVERIFY(w.isVisible());
    QTest::mouseClick(w.windowHandle(), Qt::LeftButton, {}, {550, 400});
    QCOMPARE(boxes.boxes.size(), 2);
}

void BoundaryTest::guardedReportsAndSwallows()
{
    BoxRecorder boxes;
    QVERIFY(app::guarded([] {}));
    QVERIFY(!app::guarded([] {
        throw content::CannotCreateFile(QStringLiteral("/x/5.rtf"), QStringLiteral("Permission denied"));
    }));
    QCOMPARE(boxes.texts(),
             QStringList{QStringLiteral("Cannot create file \"/x/5.rtf\". Permission denied.")});
}

// The real boxes, with no hook: a timer inspects and dismisses each one.
void BoundaryTest::realBoxes()
{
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
        QTimer::singleShot(100, [&] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            if (!box)
                return;
            caption = box->windowTitle();
            text = box->text();
            icon = box->icon();
            buttons = box->buttons().size();
            found = true;
            box->button(QMessageBox::Ok)->click();
        });
        c.show(c.message);
        QVERIFY(found);
        QCOMPARE(caption, QStringLiteral("Appboundary"));
        QCOMPARE(text, c.shown);
        QCOMPARE(icon, c.icon);
        QCOMPARE(buttons, 1);
    }
}

// Under a Persian interface the box's one button reads in Persian; the
// caption stays the application title, the text stays the program's own.
void BoundaryTest::standardButtonsReadInTheInterfaceLanguage()
{
    const QString translations = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    if (!QFile::exists(translations + QStringLiteral("/qtbase_fa.qm")))
        QSKIP("Qt's Persian translation is not installed (qt6-translations-l10n)");
    QVERIFY(app::LoadQtTranslation(QLocale(QLocale::Persian, QLocale::Iran)));
    QString caption, text, ok;
    QTimer::singleShot(100, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box)
            return;
        caption = box->windowTitle();
        text = box->text();
        ok = box->button(QMessageBox::Ok)->text();
        box->button(QMessageBox::Ok)->click();
    });
    app::ShowErrorBox(QStringLiteral("Resource image5 not found"));
    // Back to Qt's English for the rest of the run.
    app::LoadQtTranslation(QLocale(QLocale::English, QLocale::UnitedStates));
    QCOMPARE(ok, QStringLiteral("تأیید"));
    QCOMPARE(caption, QStringLiteral("Appboundary"));
    QCOMPARE(text, QStringLiteral("Resource image5 not found."));

    QString english;
    QTimer::singleShot(100, [&] {
        if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
            english = box->button(QMessageBox::Ok)->text();
            box->button(QMessageBox::Ok)->click();
        }
    });
    app::ShowMessage(QStringLiteral("x"));
    QCOMPARE(english, QStringLiteral("OK"));
}

int main(int argc, char **argv)
{
    app::Application application(argc, argv);
    BoundaryTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "boundary_test.moc"
