// The whole-book search road against the cost of merely inflating the chapters.
//
//   search_bench [PACKAGE] [--word WORD]... [--runs N]
//
// PACKAGE defaults to the large test book (made with testbook and bookpack when
// it is missing). The road is the program's own: each chapter staged into the
// scratch file in 4096-byte inflate steps, loaded from that file by a hidden
// rich-text control, searched with the reader's find. Every figure is paired,
// round by round, with the floor: the same package entries inflated in
// 4096-byte steps into one buffer (bench/floor.h). Ratios are min/median/max
// over the rounds.

#include "content/booksearch.h"
#include "content/package.h"
#include "content/staging.h"
#include "floor.h"
#include "largebook.h"
#include "richtext/find.h"
#include "richtext/richedit.h"
#include "richtext/rtfload.h"
#include "timing.h"

#include <QApplication>
#include <QFile>
#include <sys/vfs.h>

#include <cstdio>
#include <vector>

namespace {

QString chapterName(int n)
{
    return QStringLiteral("trial%1").arg(n);
}

int chapterCount()
{
    int n = 0;
    while (content::bookPackage().find(chapterName(n + 1), u"rtf"))
        ++n;
    return n;
}

// The floor for chapters 1..last.
void inflateChapters(int last)
{
    for (int n = 1; n <= last; ++n)
        bench::inflateInSteps(content::bookPackage().find(chapterName(n), u"rtf")->bytes);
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

// The staging road through a hidden control, with the time of each step.
class TimedRoad {
public:
    TimedRoad()
        : m_source([this](const QString &path) -> const QString & {
              bench::Clock clock;
              m_control.loadFromFile(path);
              m_loadMs += clock.ms();
              return m_control.text();
          })
    {
        m_control.hide();
    }

    struct Times {
        double whole = 0, stage = 0, load = 0, find = 0;
    };

    // Chapters 1..last searched for `what`, every hit counted (the hit
    // table's capacity left aside, so every chapter is searched).
    Times run(const QString &word, int last, int &hits)
    {
        Times t;
        const richtext::FindPattern what(word);
        m_loadMs = 0;
        double fetchMs = 0;
        hits = 0;
        bench::Clock whole;
        for (int n = 1; n <= last; ++n) {
            bench::Clock fetch;
            const QString &text = m_source.chapterText(n);
            fetchMs += fetch.ms();
            hits += countHits(text, what);
        }
        t.whole = whole.ms();
        t.load = m_loadMs;
        t.stage = fetchMs - m_loadMs;
        t.find = t.whole - fetchMs;
        return t;
    }

private:
    richtext::RichEdit m_control;
    content::StagedChapters m_source;
    double m_loadMs = 0;
};

// The book bound twice: chapters count+1..2*count repeat 1..count.
content::Package twice(const content::Package &book, int count)
{
    std::vector<content::NewEntry> entries;
    for (const content::Entry &e : book.entries()) {
        const QString type = QString::fromLatin1(e.type), name = QString::fromLatin1(e.name);
        entries.push_back({type, name, e.language, e.bytes.toByteArray()});
        bool numbered = false;
        const int n = name.startsWith(QLatin1String("TRIAL")) ? name.mid(5).toInt(&numbered) : 0;
        if (type == QLatin1String("RTF") && numbered && n >= 1 && n <= count)
            entries.push_back(
                {type, QStringLiteral("TRIAL%1").arg(n + count), e.language, e.bytes.toByteArray()});
    }
    return content::Package::fromBytes(content::serialize(entries));
}

QString fileSystemOf(const QString &path)
{
    struct statfs fs { };
    if (::statfs(QFile::encodeName(path).constData(), &fs) != 0)
        return QStringLiteral("?");
    switch (fs.f_type) {
    case 0x01021994:
        return QStringLiteral("tmpfs");
    case 0xEF53:
        return QStringLiteral("ext2/3/4");
    case 0x58465342:
        return QStringLiteral("xfs");
    case 0x9123683E:
        return QStringLiteral("btrfs");
    case 0x794C7630:
        return QStringLiteral("overlayfs");
    default:
        return QStringLiteral("type 0x%1").arg(qulonglong(fs.f_type), 0, 16);
    }
}

struct Options {
    QString package = QStringLiteral(HAFEZ_BINARY_DIR "/largebook.pkg");
    // Rare, about 500 hits in the large test book, and a common two-letter word.
    QStringList words;
    int runs = 15;
};

Options parseOptions(const QStringList &args)
{
    Options options;
    for (int i = 0; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--word") && i + 1 < args.size())
            options.words << args[++i];
        else if (args[i] == QLatin1String("--runs") && i + 1 < args.size())
            options.runs = std::max(1, args[++i].toInt());
        else
            options.package = args[i];
    }
    if (options.words.isEmpty())
        options.words = {QStringLiteral("زلیخا"), QStringLiteral("باده"), QStringLiteral("از")};
    return options;
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);

    const Options options = parseOptions(application.arguments().mid(1));
    const QString package = bench::ensureLargeBook(options.package);
    if (package.isEmpty()) {
        std::fprintf(stderr, "no book package; pass one or build the largebook fixture\n");
        return 2;
    }
    const content::Package book = content::Package::fromAnyFile(package);
    content::installBookPackage(book);
    const int chapters = chapterCount();
    if (chapters == 0) {
        std::fprintf(stderr, "%s holds no chapters\n", qPrintable(package));
        return 2;
    }

    // The chapters as staged, for the in-memory figures.
    content::EnsureScratchFolder();
    const QString file = content::ScratchFile(content::kChapterFile);
    std::vector<QByteArray> rtf;
    qint64 rtfBytes = 0, storedBytes = 0, characters = 0;
    for (int n = 1; n <= chapters; ++n) {
        content::StageChapterTo(n, file).keep();
        QFile f(file);
        f.open(QIODevice::ReadOnly);
        rtf.push_back(f.readAll());
        rtfBytes += rtf.back().size();
        storedBytes += content::bookPackage().find(chapterName(n), u"rtf")->bytes.size();
        characters += richtext::loadText(rtf.back()).size();
    }
    std::printf("book: %s\n  %d chapters, %lld bytes of RTF (%lld stored), %lld characters of text\n",
                qPrintable(package), chapters, qlonglong(rtfBytes), qlonglong(storedBytes),
                qlonglong(characters));
    std::printf("scratch file: %s (%s)\n", qPrintable(file),
                qPrintable(fileSystemOf(content::ScratchFolder())));
    std::printf("floor: the same entries inflated in 4096-byte steps into one buffer\n");
    const auto floor = [&] { inflateChapters(chapters); };

    std::printf("\nthe road's steps alone, whole book:\n");
    {
        bench::Paired steps({"stage every chapter to the file", "of it, inflating with ISA-L alone",
                             "of that, ISA-L without zlib's block checks", "plain-text path, from memory"});
        floor();
        for (int k = 0; k < options.runs; ++k) {
            const double f = bench::timeMs(floor);
            const double stage = bench::timeMs([&] {
                for (int n = 1; n <= chapters; ++n)
                    content::StageChapterTo(n, file).keep();
            });
            const double isal = bench::timeMs([&] {
                for (int n = 1; n <= chapters; ++n)
                    bench::inflateInStepsFast(content::bookPackage().find(chapterName(n), u"rtf")->bytes);
            });
            const double unchecked = bench::timeMs([&] {
                for (int n = 1; n <= chapters; ++n)
                    bench::inflateInStepsIsalAlone(
                        content::bookPackage().find(chapterName(n), u"rtf")->bytes);
            });
            const double text = bench::timeMs([&] {
                for (const QByteArray &bytes : rtf)
                    (void)richtext::loadText(bytes);
            });
            steps.add(f, {stage, isal, unchecked, text});
        }
        steps.print("floor (inflate in 4096-byte steps)");
    }

    TimedRoad road;
    for (const QString &word : options.words) {
        int hits = 0;
        road.run(word, chapters, hits); // warm-up
        bench::Paired paired(
            {"whole road (stage, load, find)", "of which staging", "of which loadFromFile", "of which find"});
        std::vector<double> findShare;
        for (int k = 0; k < options.runs; ++k) {
            const double f = bench::timeMs(floor);
            const TimedRoad::Times t = road.run(word, chapters, hits);
            paired.add(f, {t.whole, t.stage, t.load, t.find});
            findShare.push_back(t.find / t.whole);
        }
        std::printf("\n\"%s\": %d hits in the book\n", qPrintable(word), hits);
        paired.print("floor (inflate in 4096-byte steps)");
        const bench::Spread share = bench::spreadOf(findShare);
        std::printf("    find as a share of the road: min %.3f  median %.3f  max %.3f\n", share.min,
                    share.median, share.max);
    }

    // The same road over a quarter, a half, the whole and the book bound twice.
    const QString linearWord = options.words.size() > 1 ? options.words[1] : options.words[0];
    std::printf("\ncost against book size, \"%s\" (ms per MB of RTF should stay flat):\n",
                qPrintable(linearWord));
    std::printf("  %8s %10s %10s %10s   %s\n", "chapters", "MB of RTF", "road ms", "ms per MB",
                "x floor: min / median / max");
    const content::Package doubled = twice(book, chapters);
    for (const int size : {chapters / 4, chapters / 2, chapters, 2 * chapters}) {
        if (size > chapters)
            content::installBookPackage(doubled);
        qint64 bytes = 0;
        for (int n = 1; n <= size; ++n)
            bytes += rtf[std::size_t((n - 1) % chapters)].size();
        int hits = 0;
        bench::Paired paired({"road"});
        road.run(linearWord, size, hits);
        for (int k = 0; k < options.runs; ++k) {
            const double f = bench::timeMs([&] { inflateChapters(size); });
            paired.add(f, {road.run(linearWord, size, hits).whole});
        }
        const bench::Spread ms = paired.ms(0), r = paired.ratio(0);
        std::printf("  %8d %10.2f %10.2f %10.2f   %.2f / %.2f / %.2f\n", size, bytes / 1e6, ms.median,
                    ms.median / (bytes / 1e6), r.min, r.median, r.max);
    }
    content::installBookPackage(book);
    return 0;
}
