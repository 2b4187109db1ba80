// The whole-book search against the cost of merely inflating the chapters.
//
//   search_bench [PACKAGE] [--rare WORD] [--common WORD] [--runs N]
//
// PACKAGE defaults to the large test book (made with testbook and bookpack when
// it is missing). Every figure is the best of N runs in this process; the
// ratios divide by the time zlib takes to inflate the same chapters into
// memory, measured in the same run. The search goes the program's own road:
// StageChapter into the scratch file, RichEdit::loadFromFile on a hidden
// control, the find loop.

#include "timing.h"
#include "content/booksearch.h"
#include "content/package.h"
#include "content/staging.h"
#include "richtext/find.h"
#include "richtext/richedit.h"
#include "richtext/rtfload.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QIODevice>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>
#include <zlib.h>

namespace {

using Clock = QElapsedTimer;

// Best of `runs` wall times of `work`, in milliseconds.
int chapterCount()
{
    int n = 0;
    while (content::bookPackage().find(QStringLiteral("trial%1").arg(n + 1), u"rtf"))
        ++n;
    return n;
}

// Inflates chapter n into memory in 4096-byte steps, as staging does into the
// file. Returns the inflated size.
qint64 inflateChapter(int n)
{
    const std::unique_ptr<QIODevice> in =
        content::bookPackage().open(QStringLiteral("trial%1").arg(n), u"rtf");
    const QByteArray packed = in->readAll();
    z_stream stream{};
    inflateInit(&stream);
    stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(packed.constData()));
    stream.avail_in = uInt(packed.size());
    QByteArray out;
    char buffer[4096];
    int rc = Z_OK;
    while (rc == Z_OK) {
        stream.next_out = reinterpret_cast<Bytef *>(buffer);
        stream.avail_out = sizeof buffer;
        rc = inflate(&stream, Z_NO_FLUSH);
        out.append(buffer, qsizetype(sizeof buffer - stream.avail_out));
    }
    inflateEnd(&stream);
    return out.size();
}

// Every hit of `what` in `text`, never overlapping, as the search counts them.
int countHits(const QString &text, const richtext::FindPattern &what)
{
    const int length = int(text.size());
    int hits = 0;
    for (richtext::Match m = what.find(text, 0, length); m.found();
         m = what.find(text, m.end(), length - m.end()))
        ++hits;
    return hits;
}

// Time spent in each step of the road, summed over the chapters.
struct Phases {
    double stage = 0, load = 0, find = 0;
};

// The search road without the table's capacity: every hit of the book.
int scanWholeBook(richtext::RichEdit &scratch, const QString &what, int chapters, Phases &phases)
{
    content::EnsureScratchFolder();
    const QString file = content::ScratchFile(u"5.rtf");
    int hits = 0;
    phases = {};
    const richtext::FindPattern pattern(what);
    Clock clock;
    for (int n = 1; n <= chapters; ++n) {
        clock.start();
        content::StageChapter(n).keep();
        phases.stage += clock.nsecsElapsed() / 1e6;
        clock.start();
        scratch.loadFromFile(file);
        phases.load += clock.nsecsElapsed() / 1e6;
        clock.start();
        hits += countHits(scratch.text(), pattern);
        phases.find += clock.nsecsElapsed() / 1e6;
    }
    return hits;
}

QString ensureLargeBook(const QString &package)
{
    if (QFileInfo::exists(package))
        return package;
#ifdef HAFEZ_TESTBOOK
    std::printf("making the large test book %s\n", qPrintable(package));
    QTemporaryDir dir;
    if (QProcess::execute(QStringLiteral(HAFEZ_TESTBOOK), {dir.path()}) == 0
        && QProcess::execute(QStringLiteral(HAFEZ_BOOKPACK),
                             {QStringLiteral("build"), dir.path(), QStringLiteral("-o"), package})
               == 0)
        return package;
#endif
    return {};
}

struct Options {
    QString package = QStringLiteral(HAFEZ_BINARY_DIR "/largebook.pkg");
    QString rare = QStringLiteral("زلیخا");
    QString common = QStringLiteral("از");
    int runs = 5;
};

Options parseOptions(const QStringList &args)
{
    Options options;
    for (int i = 0; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--rare") && i + 1 < args.size())
            options.rare = args[++i];
        else if (args[i] == QLatin1String("--common") && i + 1 < args.size())
            options.common = args[++i];
        else if (args[i] == QLatin1String("--runs") && i + 1 < args.size())
            options.runs = std::max(1, args[++i].toInt());
        else
            options.package = args[i];
    }
    return options;
}

// Best inflate time of each chapter, so a search that stops early is compared
// with the chapters it visited.
struct InflateTimes {
    std::vector<double> ms;  // ms[n] for chapter n
    qint64 rtfBytes = 0;

    double upTo(int last) const
    {
        double sum = 0;
        for (int n = 1; n <= last; ++n)
            sum += ms[std::size_t(n)];
        return sum;
    }
};

InflateTimes measureInflate(int chapters, int runs)
{
    InflateTimes times{std::vector<double>(std::size_t(chapters) + 1, 1e300)};
    for (int run = 0; run < runs; ++run) {
        times.rtfBytes = 0;
        for (int n = 1; n <= chapters; ++n) {
            Clock clock;
            clock.start();
            times.rtfBytes += inflateChapter(n);
            times.ms[std::size_t(n)] = std::min(times.ms[std::size_t(n)], clock.nsecsElapsed() / 1e6);
        }
    }
    return times;
}

// Where the time of loading goes, stage by stage. Returns every chapter's text.
std::vector<QString> reportLoading(richtext::RichEdit &scratch, const QString &package, int chapters,
                                   int runs, const InflateTimes &inflate)
{
    content::EnsureScratchFolder();
    const QString file = content::ScratchFile(u"5.rtf");
    const double stageMs = bestOf(runs, [&] {
        for (int n = 1; n <= chapters; ++n)
            content::StageChapter(n).keep();
    });
    const double loadMs = bestOf(runs, [&] {
        for (int n = 1; n <= chapters; ++n) {
            content::StageChapterTo(n, file).keep();
            scratch.loadFromFile(file);
        }
    }) - stageMs;
    std::vector<QByteArray> chapterBytes;
    for (int n = 1; n <= chapters; ++n) {
        content::StageChapter(n).keep();
        QFile f(file);
        f.open(QIODevice::ReadOnly);
        chapterBytes.push_back(f.readAll());
    }
    const double textMs = bestOf(runs, [&] {
        for (const QByteArray &bytes : chapterBytes)
            (void)richtext::loadText(bytes);
    });
    std::vector<QString> texts;
    qint64 characters = 0;
    for (const QByteArray &bytes : chapterBytes) {
        texts.push_back(richtext::loadText(bytes));
        characters += texts.back().size();
    }

    const double inflateAll = inflate.upTo(chapters);
    std::printf("book: %s\n  %d chapters, %lld bytes of RTF, %lld characters of text\n",
                qPrintable(package), chapters, inflate.rtfBytes, characters);
    std::printf("inflate to memory (zlib):      %8.2f ms  = 1.00\n", inflateAll);
    std::printf("stage to 5.rtf (inflate+write):%8.2f ms  = %.2f\n", stageMs, stageMs / inflateAll);
    std::printf("  read + loadText on top:      %8.2f ms  = %.2f\n", loadMs, loadMs / inflateAll);
    std::printf("  loadText alone (in memory):  %8.2f ms  = %.2f\n", textMs, textMs / inflateAll);
    return texts;
}

// The whole road's time over the inflate time from back-to-back pairs, so
// that load on the machine drifting between measurements cannot skew it; and
// from the same runs, the find loop over that inflate time and as a share of
// the road. Each sorted, least first.
struct Paired {
    std::vector<double> road, find, findShare;
};

Paired pairedRatios(richtext::RichEdit &scratch, const QString &word, int chapters, int runs)
{
    Paired paired;
    Phases phases;
    for (int run = 0; run < runs; ++run) {
        Clock clock;
        clock.start();
        for (int n = 1; n <= chapters; ++n)
            inflateChapter(n);
        const double inflated = double(clock.nsecsElapsed());
        clock.start();
        scanWholeBook(scratch, word, chapters, phases);
        const double road = double(clock.nsecsElapsed());
        paired.road.push_back(road / inflated);
        paired.find.push_back(phases.find * 1e6 / inflated);
        paired.findShare.push_back(phases.find * 1e6 / road);
    }
    for (auto *v : {&paired.road, &paired.find, &paired.findShare})
        std::sort(v->begin(), v->end());
    return paired;
}

// The whole road for one word, as a ratio to inflating the chapters.
void reportWord(richtext::RichEdit &scratch, const QString &word, const std::vector<QString> &texts,
                int runs, const InflateTimes &inflate)
{
    const int chapters = int(texts.size());
    const double inflateAll = inflate.upTo(chapters);
    int found = 0;  // kept, so the counting is not optimised away
    const double findMs = bestOf(runs, [&] {
        found = 0;
        const richtext::FindPattern pattern(word);
        for (const QString &t : texts)
            found += countHits(t, pattern);
    });
    int wholeHits = 0;
    Phases phases, best{1e300, 1e300, 1e300};
    const double wholeMs = bestOf(runs, [&] {
        wholeHits = scanWholeBook(scratch, word, chapters, phases);
        best = {std::min(best.stage, phases.stage), std::min(best.load, phases.load),
                std::min(best.find, phases.find)};
    });
    const Paired paired = pairedRatios(scratch, word, chapters, runs);
    content::BookSearchOutcome outcome;
    content::StagedChapters source([&scratch](const QString &path) -> const QString & {
        scratch.loadFromFile(path);
        return scratch.text();
    });
    const double windowMs = bestOf(runs, [&] {
        outcome = content::searchBook(source, word, chapters, content::ChapterTitles,
                                      content::SearchResults, [](const content::Tser_table &, const content::HitLine &) {});
    });
    const int visited = outcome.cut ? content::SearchResults[outcome.hits].Chapter : chapters;
    std::printf("\n\"%s\": %d hits in the book\n", qPrintable(word), wholeHits);
    std::printf("  find alone (in memory):      %8.2f ms  = %.2f\n", findMs, findMs / inflateAll);
    std::printf("  whole road, every hit:       %8.2f ms  = %.2f x inflate\n", wholeMs,
                wholeMs / inflateAll);
    const auto spread = [](const std::vector<double> &v) {
        return QStringLiteral("min %1, median %2, max %3")
            .arg(v.front(), 0, 'f', 3).arg(v[v.size() / 2], 0, 'f', 3).arg(v.back(), 0, 'f', 3);
    };
    std::printf("    paired with inflate:       %s x inflate\n", qPrintable(spread(paired.road)));
    std::printf("    find loop, same runs:      %s x inflate\n", qPrintable(spread(paired.find)));
    std::printf("      as a share of the road:  %s\n", qPrintable(spread(paired.findShare)));
    std::printf("    of which StageChapter:     %8.2f ms  = %.2f\n", best.stage, best.stage / inflateAll);
    std::printf("    of which loadFromFile:     %8.2f ms  = %.2f\n", best.load, best.load / inflateAll);
    std::printf("    of which find loop:        %8.2f ms  = %.2f\n", best.find, best.find / inflateAll);
    std::printf("  search window (%4d stored%s): %8.2f ms  = %.2f x inflate of chapters 1-%d\n",
                outcome.hits, outcome.cut ? ", cut" : "", windowMs,
                windowMs / inflate.upTo(visited), visited);
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);

    const Options options = parseOptions(application.arguments().mid(1));
    const QString package = ensureLargeBook(options.package);
    if (package.isEmpty()) {
        std::fprintf(stderr, "no book package; pass one or build the largebook fixture\n");
        return 2;
    }
    content::installBookPackage(content::Package::fromAnyFile(package));
    const int chapters = chapterCount();
    const InflateTimes inflate = measureInflate(chapters, options.runs);

    richtext::RichEdit scratch;
    scratch.hide();
    const std::vector<QString> texts = reportLoading(scratch, package, chapters, options.runs, inflate);
    for (const QString &word : {options.rare, options.common})
        reportWord(scratch, word, texts, options.runs, inflate);
    return 0;
}
