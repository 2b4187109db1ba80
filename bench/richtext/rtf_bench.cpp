// Figures for the chapter reader, each paired round by round with its floor,
// zlib inflating the same chapters in 4096-byte steps as staging does (the
// search reads every chapter through loadText() right after inflating it, so
// inflate is the yardstick); min/median/max of the ratios:
// - the plain-text path over the whole book;
// - the plain-text path and the document build of the largest chapter;
// - the document build of the longest chapter the reader shows (the largest
//   chapter's body repeated up to richtext::kShowLimit characters), with the
//   memory the document takes against its text's.
//
//   rtf_bench [BOOK_DIR | --word]
//
// Without BOOK_DIR: the large test book made by testbook; --word: the same
// text written as a Windows word processor writes it (testbook --word).
#include "floor.h"
#include "options.h"
#include "richtext/richedit.h"
#include "richtext/rtfload.h"
#include "timing.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextDocument>

#include <malloc.h>
#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// The heap in use, in bytes.
double heapBytes()
{
    const struct mallinfo2 info = mallinfo2();
    return double(info.uordblks) + double(info.hblkhd);
}

struct Chapter {
    QByteArray rtf;
    QByteArray stored; // zlib stream, as the package stores it
};

QByteArray deflated(const QByteArray &in)
{
    uLongf size = compressBound(uLong(in.size()));
    QByteArray out(qsizetype(size), Qt::Uninitialized);
    compress2(reinterpret_cast<Bytef *>(out.data()), &size, reinterpret_cast<const Bytef *>(in.constData()),
              uLong(in.size()), 9);
    out.resize(qsizetype(size));
    return out;
}

constexpr const char *kUsage = "rtf_bench [BOOK_DIR | --word]";

std::vector<Chapter> readChapters(const QString &dir)
{
    std::vector<Chapter> out;
    const QDir d(dir);
    for (const QString &name : d.entryList({QStringLiteral("*.rtf")}, QDir::Files)) {
        QFile f(d.filePath(name));
        if (f.open(QIODevice::ReadOnly))
            out.push_back({f.readAll(), {}});
    }
    return out;
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QString source;
    bool word = false;
    for (int i = 1; i < argc; ++i) {
        const QString arg = QString::fromLocal8Bit(argv[i]);
        if (arg == QLatin1String("--help"))
            bench::endWithUsage(kUsage);
        else if (arg == QLatin1String("--word"))
            word = true;
        else if (arg.startsWith(QLatin1Char('-')))
            bench::endWithUsage(kUsage, QStringLiteral("rtf_bench: unknown option %1").arg(arg));
        else if (!source.isEmpty())
            bench::endWithUsage(kUsage, QStringLiteral("rtf_bench: one book only, not also %1").arg(arg));
        else
            source = arg;
    }
    if (word && !source.isEmpty())
        bench::endWithUsage(kUsage, QStringLiteral("rtf_bench: a BOOK_DIR or --word, not both"));
    QGuiApplication app(argc, argv);
    QTemporaryDir temp;
    std::vector<Chapter> chapters;
    if (!source.isEmpty()) {
        chapters = readChapters(source + QStringLiteral("/chapters"));
        if (chapters.empty()) {
            std::fprintf(stderr, "rtf_bench: %s/chapters holds no .rtf file\n", qPrintable(source));
            return 1;
        }
    }
#ifdef HAFEZ_TESTBOOK
    QStringList args{temp.path()};
    if (word)
        args << QStringLiteral("--word");
    if (chapters.empty() && QProcess::execute(QStringLiteral(HAFEZ_TESTBOOK), args) == 0) {
        source = word ? QStringLiteral("Word book made by testbook --word")
                      : QStringLiteral("test book made by testbook");
        chapters = readChapters(temp.path() + QStringLiteral("/chapters"));
    }
#endif
    if (chapters.empty()) {
        source = QStringLiteral("stand-in: the shared RTF corpus");
        chapters = readChapters(QStringLiteral(HAFEZ_SHARED_DIR "/rtf-corpus/files"));
    }
    if (chapters.empty()) {
        std::fprintf(stderr, "rtf_bench: no chapters found\n");
        return 1;
    }
    qsizetype total = 0, largestSize = 0;
    size_t largest = 0;
    for (size_t i = 0; i < chapters.size(); ++i) {
        chapters[i].stored = deflated(chapters[i].rtf);
        total += chapters[i].rtf.size();
        if (chapters[i].rtf.size() > largestSize) {
            largestSize = chapters[i].rtf.size();
            largest = i;
        }
    }
    const int rounds = 15;
    qsizetype characters = 0;
    for (const Chapter &c : chapters)
        characters += richtext::loadText(c.rtf).size();
    const auto inflateAll = [&] {
        for (const Chapter &c : chapters)
            bench::inflateInSteps(c.stored);
    };
    const Chapter &big = chapters[largest];
    const auto inflateBig = [&] { bench::inflateInSteps(big.stored); };

    std::printf("book: %s\n", qPrintable(source));
    std::printf("  %zu chapters, %lld bytes of RTF, %lld characters\n", chapters.size(), (long long)total,
                (long long)characters);
    std::printf("floor: the same chapters inflated in 4096-byte steps into one buffer\n");
    std::printf("whole book:\n");
    bench::pairWith(rounds, "plain-text path", inflateAll, [&] {
        for (const Chapter &c : chapters)
            (void)richtext::loadText(c.rtf);
    }).print("floor");
    std::printf("largest chapter (%lld bytes):\n", (long long)largestSize);
    bench::pairWith(rounds, "plain-text path", inflateBig, [&] {
        (void)richtext::loadText(big.rtf);
    }).print("floor");
    bench::pairWith(rounds, "document build", inflateBig, [&] {
        (void)richtext::loadDocument(big.rtf);
    }).print("floor");

    // The body between the chapter's \sectd line and its closing brace,
    // repeated: the same dialect, as long as the reader shows.
    const qsizetype bodyStart = big.rtf.indexOf("\\sectd");
    const qsizetype bodyFrom = bodyStart < 0 ? -1 : big.rtf.indexOf('\n', bodyStart) + 1;
    const qsizetype bodyTo = big.rtf.lastIndexOf('}');
    if (bodyFrom > 0 && bodyTo > bodyFrom) {
        const QByteArray body = big.rtf.mid(bodyFrom, bodyTo - bodyFrom);
        const qsizetype bodyCharacters = richtext::loadText(big.rtf).size();
        Chapter longest{big.rtf.left(bodyFrom), {}};
        for (qsizetype c = 0; c + bodyCharacters <= richtext::kShowLimit; c += bodyCharacters)
            longest.rtf += body;
        longest.rtf += "}";
        longest.stored = deflated(longest.rtf);
        const qsizetype characters = richtext::loadText(longest.rtf).size();
        std::printf("the longest chapter shown (%lld bytes, %lld characters):\n",
                    (long long)longest.rtf.size(), (long long)characters);
        const double before = heapBytes();
        {
            const auto doc = richtext::loadDocument(longest.rtf);
            const double held = heapBytes() - before;
            std::printf("  its document holds %.1f MB of memory, %.2f x its text's %.1f MB\n", held / 1e6,
                        held / (characters * 2.0), characters * 2 / 1e6);
        }
        bench::pairWith(
            5, "document build", [&] { bench::inflateInSteps(longest.stored); },
            [&] { (void)richtext::loadDocument(longest.rtf); })
            .print("floor");
    }
    return 0;
}
