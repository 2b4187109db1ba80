// What a user waits for in the real windows, on a real X server:
// - the search window, from Enter in the search box until the filled result
//   list is on the screen, for each word (by default a rare one, a common one
//   and one that fills the hit table, whose cut message then shows);
// - the reader, from a click on a contents entry until the chapter is on the
//   screen, for the largest chapter and for one of middle size.
// A figure ends when the X server's pixels of the list or the chapter view
// have changed (bench/xserver.h): the paint event is where Qt starts drawing,
// not where the user sees it.
// Each figure is paired, round by round, with two floors: zlib inflating the
// chapters it reads in 4096-byte steps (bench/floor.h), and ISA-L, the
// inflater staging uses, doing the same.
//
//   window_bench [PACKAGE_OR_PROGRAM | --word-book] [--word WORD]... [--chapter N]... [--runs N]
//
// Without a package: the large test book; --word-book: the Word book (each
// made when missing). Any package or
// bound program is read (build/hafez reads the Divan). Without DISPLAY the
// benchmark starts its own Xvfb.

#include "app/application.h"
#include "content/package.h"
#include "content/staging.h"
#include "floor.h"
#include "largebook.h"
#include "options.h"
#include "richtext/richedit.h"
#include "richtext/rtfload.h"
#include "searchrun.h"
#include "timing.h"
#include "windows/book.h"
#include "windows/search.h"
#include "windows/work.h"
#include "xserver.h"

#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <functional>

namespace {

// One figure against the zlib and the ISA-L floor, measured in the same rounds.
struct TwoFloors {
    bench::Paired zlib, isal;
    explicit TwoFloors(const std::string &name) : zlib({name}), isal({name}) { }
    void add(double zlibMs, double isalMs, double ms)
    {
        zlib.add(zlibMs, {ms});
        isal.add(isalMs, {ms});
    }
    void print(const char *what) const
    {
        zlib.print((std::string("zlib floor, ") + what).c_str(), "  ");
        isal.print((std::string("ISA-L alone, ") + what).c_str(), "  ");
        const bench::Spread ms = zlib.ms(0);
        std::printf("    on the screen after: min %.1f ms  median %.1f ms  max %.1f ms\n", ms.min, ms.median,
                    ms.max);
    }
};

constexpr const char *kUsage =
    "window_bench [PACKAGE_OR_PROGRAM | --word-book] [--word WORD]... [--chapter N]... [--runs N]";

} // namespace

int main(int argc, char **argv)
{
    std::setvbuf(stdout, nullptr, _IOLBF, 0); // figures as they come, also into a pipe
    const bench::Options options = bench::parseOptions(argc, argv, kUsage, true);
    const bench::PrivateXServer xserver;
    qputenv("QT_QPA_PLATFORM", "xcb");
    // The program's own application object: it hands Enter to the window's key preview.
    app::Application application(argc, argv);
    const QString package = bench::ensureLargeBook(options.package);
    if (package.isEmpty()) {
        std::fprintf(stderr, "no book package; pass one or build the largebook fixture\n");
        return 2;
    }
    content::installBookPackage(content::Package::fromAnyFile(package));
    // The reader remembers where it is left; a benchmark's reading is not
    // the user's.
    const QTemporaryDir memory;
    qputenv("XDG_STATE_HOME", QFile::encodeName(memory.filePath(QStringLiteral("state"))));
    qputenv("XDG_DATA_HOME", QFile::encodeName(memory.filePath(QStringLiteral("data"))));

    // The windows the search and the reader need, in their start-up order.
    windows::Form1 = new windows::TForm1;
    windows::bookf = new windows::Tbookf;
    windows::searchf = new windows::Tsearchf;
    const int chapters = windows::Form1->ContentsStore.lineCount();
    std::vector<std::pair<qint64, int>> bySize;
    for (int n = 1; n <= chapters; ++n)
        bySize.emplace_back(bench::inflateInSteps(bench::storedChapter(n)), n);
    std::sort(bySize.begin(), bySize.end());
    if (bySize.empty()) {
        std::fprintf(stderr, "%s holds no chapters\n", qPrintable(package));
        return 2;
    }
    std::printf("book: %s, %d chapters\nX server: DISPLAY %s; scratch folder %s\n", qPrintable(package),
                chapters, qPrintable(qEnvironmentVariable("DISPLAY")), qPrintable(content::ScratchFolder()));
    std::printf("floors: the chapters read, inflated in 4096-byte steps by zlib, and by ISA-L alone\n");

    {
        windows::Tsearchf &search = *windows::searchf;
        search.show();
        if (!QTest::qWaitForWindowExposed(&search))
            std::fprintf(stderr, "the search window was not exposed\n");
        search.Edit1->setFocus();
        bench::ScreenChangeWatch list(search.ListBox1->viewport());
        // The cut message waits for its OK; it is closed once it is up.
        QTimer closer;
        closer.setInterval(1);
        QObject::connect(&closer, &QTimer::timeout, [] {
            if (QWidget *box = QApplication::activeModalWidget())
                box->close();
        });
        closer.start();
        for (const QString &word : options.words) {
            search.Edit1->setText(word);
            // One search, for what it reads and lists.
            const bench::SearchRun first = bench::searchOnce(chapters);
            const int expected = first.lines, read = first.read;
            const bool cut = first.cut;
            if (expected == 0) {
                std::printf("\nsearch window, \"%s\": no hit (skipped)\n", qPrintable(word));
                continue;
            }
            TwoFloors figure("Enter to result list on screen");
            bool painted = true;
            for (int k = 0; k <= options.runs; ++k) {
                const double zlib = bench::timeMs([&] { bench::inflateChapters(read); });
                const double isal = bench::timeMs([&] { bench::inflateChaptersIsalAlone(read); });
                // The list shows the previous search's lines: empty it and let it paint.
                search.ListBox1->clear();
                QTest::qWait(20);
                list.start();
                QTest::keyClick(search.Edit1, Qt::Key_Return);
                const double ms = list.wait();
                painted = painted && ms >= 0;
                if (k > 0) // the first round warms up
                    figure.add(zlib, isal, ms);
            }
            std::printf("\nsearch window, \"%s\": %d result lines%s, %d of %d chapters read%s\n",
                        qPrintable(word), expected,
                        cut ? " (cut at the hit table's size, with the cut message)" : "", read, chapters,
                        painted ? "" : " (A ROUND DID NOT PAINT)");
            figure.print("chapters read");
        }
        search.hide();
    }

    {
        windows::Tbookf &reader = *windows::bookf;
        reader.Show();
        if (!QTest::qWaitForWindowExposed(&reader))
            std::fprintf(stderr, "the reader window was not exposed\n");
        QList<int> opened = options.chapters;
        if (opened.isEmpty())
            opened = {bySize.back().second, bySize[bySize.size() / 2].second};
        const int other =
            bySize.front().second != opened.front() ? bySize.front().second : bySize.back().second;
        bench::ScreenChangeWatch view(reader.RichEdit1->viewport());
        const auto open = [&](int chapter) {
            QListWidgetItem *item = reader.ListBox1->item(chapter - 1);
            reader.ListBox1->scrollToItem(item);
            QTest::qWait(20); // the list paints where it scrolled to
            const QPoint at = reader.ListBox1->visualItemRect(item).center();
            view.start();
            QTest::mouseClick(reader.ListBox1->viewport(), Qt::LeftButton, {}, at);
            return view.wait();
        };
        for (const int chapter : opened) {
            if (chapter < 1 || chapter > chapters)
                continue;
            const QByteArray rtf = bench::inflated(bench::storedChapter(chapter));
            const int length = int(richtext::loadText(rtf).size());
            TwoFloors figure("click to chapter on screen");
            bool painted = true;
            for (int k = 0; k <= options.runs; ++k) {
                // Another chapter first, so the click loads and paints afresh.
                open(other);
                const double zlib =
                    bench::timeMs([&] { bench::inflateInSteps(bench::storedChapter(chapter)); });
                const double isal =
                    bench::timeMs([&] { bench::inflateInStepsIsalAlone(bench::storedChapter(chapter)); });
                const double ms = open(chapter);
                painted = painted && reader.RichEdit1->textLength() == length;
                painted = painted && ms >= 0;
                if (k > 0)
                    figure.add(zlib, isal, ms);
            }
            std::printf("\nreader, chapter %d (%lld bytes of RTF, %d characters)%s\n", chapter,
                        qlonglong(rtf.size()), length, painted ? "" : " (A ROUND DID NOT PAINT)");
            figure.print("that chapter");
        }
        reader.hide();
    }

    delete std::exchange(windows::searchf, nullptr);
    delete std::exchange(windows::bookf, nullptr);
    delete std::exchange(windows::Form1, nullptr);
    return 0;
}
