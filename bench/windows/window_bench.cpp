// What a user waits for in the real windows, over the large test book:
// - the search window, from Enter in the search box to the painted, filled
//   result list, for a word with about 500 hits in the book;
// - the reader, from a click on the largest chapter's contents entry to its
//   text painted in the chapter view.
// Each is paired, round by round, with its floor: the chapters it reads
// inflated in 4096-byte steps into one buffer (bench/floor.h).
//
//   window_bench [PACKAGE] [--word WORD] [--runs N]
//
// Runs on the offscreen platform unless QT_QPA_PLATFORM says otherwise (an
// X server: QT_QPA_PLATFORM=xcb DISPLAY=...).

#include "app/application.h"
#include "app/errorbox.h"
#include "content/package.h"
#include "content/staging.h"
#include "floor.h"
#include "largebook.h"
#include "richtext/richedit.h"
#include "timing.h"
#include "windows/book.h"
#include "windows/search.h"
#include "windows/work.h"

#include <QLineEdit>
#include <QListWidget>
#include <QTest>

#include <cstdio>

namespace {

// Notes the paint events a widget receives.
class PaintWatch : public QObject {
public:
    explicit PaintWatch(QWidget *widget) : m_widget(widget) { widget->installEventFilter(this); }

    void reset() { m_painted = false; }
    // Runs the event loop until the widget has painted; false after 10 s.
    bool wait()
    {
        bench::Clock clock;
        while (!m_painted && clock.ms() < 10000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        return m_painted;
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == m_widget && event->type() == QEvent::Paint)
            m_painted = true;
        return false;
    }

private:
    QWidget *m_widget;
    bool m_painted = false;
};

QByteArrayView storedChapter(int n)
{
    const content::Entry *e = content::bookPackage().find(QStringLiteral("trial%1").arg(n), u"rtf");
    return e ? e->bytes : QByteArrayView();
}

struct Options {
    QString package = QStringLiteral(HAFEZ_BINARY_DIR "/largebook.pkg");
    QString word = QStringLiteral("باده"); // 456 hits in the large test book
    int runs = 15;
};

Options parseOptions(const QStringList &args)
{
    Options options;
    for (int i = 0; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--word") && i + 1 < args.size())
            options.word = args[++i];
        else if (args[i] == QLatin1String("--runs") && i + 1 < args.size())
            options.runs = std::max(1, args[++i].toInt());
        else
            options.package = args[i];
    }
    return options;
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The program's own application object: it hands Enter to the window's key preview.
    app::Application application(argc, argv);
    // A box would wait for a click; say what it says instead.
    app::setBoxHook([](const app::Box &box) { std::fprintf(stderr, "box: %s\n", qPrintable(box.text)); });
    const Options options = parseOptions(application.arguments().mid(1));
    const QString package = bench::ensureLargeBook(options.package);
    if (package.isEmpty()) {
        std::fprintf(stderr, "no book package; pass one or build the largebook fixture\n");
        return 2;
    }
    content::installBookPackage(content::Package::fromAnyFile(package));

    // The windows the search and the reader need, in their start-up order.
    windows::Form1 = new windows::TForm1;
    windows::bookf = new windows::Tbookf;
    windows::searchf = new windows::Tsearchf;
    const int chapters = windows::Form1->ContentsStore.lineCount();
    int largest = 1, smallest = 1;
    qint64 largestSize = 0, smallestSize = INT64_MAX;
    for (int n = 1; n <= chapters; ++n) {
        const qint64 size = bench::inflateInSteps(storedChapter(n));
        if (size > largestSize)
            largestSize = size, largest = n;
        if (size < smallestSize)
            smallestSize = size, smallest = n;
    }
    std::printf("book: %s, %d chapters\nplatform: %s; scratch folder %s\n", qPrintable(package), chapters,
                qPrintable(QGuiApplication::platformName()), qPrintable(content::ScratchFolder()));
    std::printf("floor: the chapters read inflated in 4096-byte steps into one buffer\n");

    {
        windows::Tsearchf &search = *windows::searchf;
        search.show();
        if (!QTest::qWaitForWindowExposed(&search))
            std::fprintf(stderr, "the search window was not exposed\n");
        search.Edit1->setText(options.word);
        search.Edit1->setFocus();
        PaintWatch list(search.ListBox1->viewport());
        const auto floor = [&] {
            for (int n = 1; n <= chapters; ++n)
                bench::inflateInSteps(storedChapter(n));
        };
        bool painted = true;
        const auto enter = [&] {
            list.reset();
            QTest::keyClick(search.Edit1, Qt::Key_Return);
            painted = list.wait() && painted;
        };
        const bench::Paired paired =
            bench::pairWith(options.runs, "Enter to painted result list", floor, enter);
        std::printf("\nsearch window, \"%s\": %d result lines%s\n", qPrintable(options.word),
                    int(search.ListBox1->count()), painted ? "" : " (a round did not paint)");
        paired.print("floor (every chapter)");
        search.hide();
    }

    {
        windows::Tbookf &reader = *windows::bookf;
        reader.Show();
        if (!QTest::qWaitForWindowExposed(&reader))
            std::fprintf(stderr, "the reader window was not exposed\n");
        PaintWatch view(reader.RichEdit1->viewport());
        PaintWatch contents(reader.ListBox1->viewport());
        const auto click = [&](int chapter) {
            QListWidgetItem *item = reader.ListBox1->item(chapter - 1);
            reader.ListBox1->scrollToItem(item);
            contents.reset();
            contents.wait();
            const QPoint at = reader.ListBox1->visualItemRect(item).center();
            QTest::mouseClick(reader.ListBox1->viewport(), Qt::LeftButton, {}, at);
        };
        bool painted = true;
        bench::Paired paired({"click to painted chapter"});
        for (int k = 0; k <= options.runs; ++k) {
            // Another chapter first, so the click loads and paints afresh.
            click(smallest);
            view.reset();
            view.wait();
            const double f = bench::timeMs([&] { bench::inflateInSteps(storedChapter(largest)); });
            QListWidgetItem *item = reader.ListBox1->item(largest - 1);
            reader.ListBox1->scrollToItem(item);
            contents.reset();
            contents.wait();
            const QPoint at = reader.ListBox1->visualItemRect(item).center();
            view.reset();
            const double ms = bench::timeMs([&] {
                QTest::mouseClick(reader.ListBox1->viewport(), Qt::LeftButton, {}, at);
                painted = view.wait() && painted;
            });
            if (k > 0) // the first round warms up
                paired.add(f, {ms});
        }
        std::printf("\nreader, largest chapter (%d, %lld bytes of RTF)%s\n", largest, qlonglong(largestSize),
                    painted ? "" : " (a round did not paint)");
        paired.print("floor (that chapter)");
        const bench::Spread ms = paired.ms(0);
        std::printf("    click to painted: min %.1f ms  median %.1f ms  max %.1f ms\n", ms.min, ms.median,
                    ms.max);
        reader.hide();
    }

    delete std::exchange(windows::searchf, nullptr);
    delete std::exchange(windows::bookf, nullptr);
    delete std::exchange(windows::Form1, nullptr);
    return 0;
}
