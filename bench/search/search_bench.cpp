// The whole-book search road against the cost of merely inflating the chapters.
//
//   search_bench [PACKAGE_OR_PROGRAM | --word-book] [--word WORD]... [--runs N]
//
// PACKAGE defaults to the large test book, --word-book is the Word book (each
// made with testbook and bookpack when missing); any package or bound program
// is read. The road is the search
// window's own handler, run hidden: each chapter staged into the scratch file,
// read by the hidden rich-text control, searched with the reader's find, a
// result line made for each hit and the lines put into the list, until the hit
// table is full (then the cut message, seen here by a hook). Only the paint is
// left out; window_bench times that on a real screen. Every figure is paired,
// round by round, with the floor: the same package entries inflated in
// 4096-byte steps into one buffer by zlib (bench/floor.h), and for the road by
// ISA-L alone too, over the chapters the search read. Ratios are
// min/median/max over the rounds.

#include "app/application.h"
#include "content/booksearch.h"
#include "content/package.h"
#include "content/staging.h"
#include "floor.h"
#include "largebook.h"
#include "options.h"
#include "richtext/find.h"
#include "richtext/richedit.h"
#include "richtext/rtfload.h"
#include "searchrun.h"
#include "timing.h"
#include "windows/search.h"
#include "windows/work.h"

#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <sys/vfs.h>

#include <cstdio>
#include <vector>

namespace {

int chapterCount()
{
    int n = 0;
    while (content::bookPackage().find(bench::chapterName(n + 1), u"rtf"))
        ++n;
    return n;
}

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
        if (type == QLatin1String("TXT") && name == QLatin1String("TEXT1")) {
            QByteArray lines = e.bytes.toByteArray();
            if (!lines.endsWith("\r\n"))
                lines += "\r\n";
            entries.back().bytes = lines + lines;
        }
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

constexpr const char *kUsage = "search_bench [PACKAGE_OR_PROGRAM | --word-book] [--word WORD]... [--runs N]";

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    const bench::Options options = bench::parseOptions(argc, argv, kUsage);
    app::Application application(argc, argv);

    const QString package = bench::ensureLargeBook(options.package);
    if (package.isEmpty()) {
        std::fprintf(stderr, "no book package; pass one or build the largebook fixture\n");
        return 2;
    }
    const content::Package book = content::Package::fromAnyFile(package);
    content::installBookPackage(book);
    // The windows the search needs, in their start-up order.
    windows::Form1 = new windows::TForm1;
    windows::searchf = new windows::Tsearchf;
    windows::Form1->LoadContents(content::ScratchFile(content::kReaderContentsFile));
    windows::ChapterTitles.assign(windows::Form1->ContentsStore.lines());
    const int chapters = std::min(chapterCount(), windows::Form1->ContentsStore.lineCount());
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
        storedBytes += bench::storedChapter(n).size();
        characters += richtext::loadText(rtf.back()).size();
    }
    std::printf("book: %s\n  %d chapters, %lld bytes of RTF (%lld stored), %lld characters of text\n",
                qPrintable(package), chapters, qlonglong(rtfBytes), qlonglong(storedBytes),
                qlonglong(characters));
    std::printf("scratch file: %s (%s)\n", qPrintable(file),
                qPrintable(fileSystemOf(content::ScratchFolder())));
    std::printf("floor: the same entries inflated in 4096-byte steps into one buffer\n");
    const auto floor = [&] { bench::inflateChapters(chapters); };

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
                    bench::inflateInStepsFast(bench::storedChapter(n));
            });
            const double unchecked = bench::timeMs([&] { bench::inflateChaptersIsalAlone(chapters); });
            const double text = bench::timeMs([&] {
                for (const QByteArray &bytes : rtf)
                    (void)richtext::loadText(bytes);
            });
            steps.add(f, {stage, isal, unchecked, text});
        }
        steps.print("floor (inflate in 4096-byte steps)");
    }

    for (const QString &word : options.words) {
        windows::searchf->Edit1->setText(word);
        const bench::SearchRun first = bench::searchOnce(chapters); // warm-up
        const int read = first.read;
        bench::Paired zlib({"whole road (stage, read, find, list)", "of it, staging the chapters read",
                            "of it, their plain-text path"}),
            isal({"whole road"});
        for (int k = 0; k < options.runs; ++k) {
            const double f = bench::timeMs([&] { bench::inflateChapters(read); });
            const double fast = bench::timeMs([&] { bench::inflateChaptersIsalAlone(read); });
            const double whole = bench::timeMs([&] { bench::searchOnce(chapters); });
            const double stage = bench::timeMs([&] {
                for (int n = 1; n <= read; ++n)
                    content::StageChapterTo(n, file).keep();
            });
            const double text = bench::timeMs([&] {
                for (int n = 0; n < read; ++n)
                    (void)richtext::loadText(rtf[std::size_t(n)]);
            });
            zlib.add(f, {whole, stage, text});
            isal.add(fast, {whole});
        }
        std::printf("\n\"%s\": %d result lines%s, %d of %d chapters read\n", qPrintable(word), first.lines,
                    first.cut ? " (the hit table filled: cut message)" : "", read, chapters);
        zlib.print("zlib floor (inflate in 4096-byte steps)");
        isal.print("ISA-L alone, the same chapters");
        const bench::Spread ms = zlib.ms(0);
        std::printf("    road per result line: %.2f us\n", ms.median * 1000 / std::max(1, first.lines));
    }

    // The same road over a quarter, a half, the whole and the book bound twice.
    const QString linearWord = options.words.size() > 1 ? options.words[1] : options.words[0];
    windows::searchf->Edit1->setText(linearWord);
    std::printf("\ncost against book size, \"%s\" (ms per MB of RTF should stay flat):\n",
                qPrintable(linearWord));
    std::printf("  %8s %10s %10s %10s   %s\n", "chapters", "MB of RTF", "road ms", "ms per MB",
                "x floor: min / median / max");
    const content::Package doubled = twice(book, chapters);
    for (const int size : {chapters / 4, chapters / 2, chapters, 2 * chapters}) {
        content::installBookPackage(size > chapters ? doubled : book);
        windows::Form1->LoadContents(content::ScratchFile(content::kReaderContentsFile));
        QStringList lines = windows::Form1->ContentsStore.lines().mid(0, size);
        windows::ChapterTitles.assign(lines);
        // The search reads as many chapters as the contents list has lines.
        content::ContentsList cut;
        cut.setText(lines.join(QStringLiteral("\r\n")), size);
        windows::Form1->ContentsStore = cut;
        qint64 bytes = 0;
        for (int n = 1; n <= size; ++n)
            bytes += rtf[std::size_t((n - 1) % chapters)].size();
        bench::Paired paired({"road"});
        int read = bench::searchOnce(size).read;
        for (int k = 0; k < options.runs; ++k) {
            const double f = bench::timeMs([&] { bench::inflateChapters(read); });
            paired.add(f, {bench::timeMs([&] { read = bench::searchOnce(size).read; })});
        }
        const bench::Spread ms = paired.ms(0), r = paired.ratio(0);
        std::printf("  %8d %10.2f %10.2f %10.2f   %.2f / %.2f / %.2f%s\n", size, bytes / 1e6, ms.median,
                    ms.median / (bytes / 1e6), r.min, r.median, r.max, read < size ? " (cut)" : "");
    }
    content::installBookPackage(book);
    delete std::exchange(windows::searchf, nullptr);
    delete std::exchange(windows::Form1, nullptr);
    return 0;
}
