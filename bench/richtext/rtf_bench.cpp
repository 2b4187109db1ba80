// Figures for the chapter reader, each as a ratio to zlib inflating the same
// bytes in the same run (the search reads every chapter through loadText()
// right after inflating it, so inflate is the yardstick):
// - the plain-text path over the whole book;
// - the document build of the largest chapter.
#include "timing.h"
#include "richtext/rtfload.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextDocument>

#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

struct Chapter
{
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

// Inflates into a reused buffer (the staging step streams in 4 KB blocks;
// this is the faster whole-buffer case, so the yardstick is a strict one).
void inflateInto(const Chapter &c, QByteArray &buffer)
{
    uLongf size = uLongf(c.rtf.size());
    uncompress(reinterpret_cast<Bytef *>(buffer.data()), &size, reinterpret_cast<const Bytef *>(c.stored.constData()),
               uLong(c.stored.size()));
}

// Best of `rounds` runs, in milliseconds: the least disturbed one.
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
    QGuiApplication app(argc, argv);
    QString source;
    QTemporaryDir temp;
    std::vector<Chapter> chapters;
    if (argc > 1) {
        source = QString::fromLocal8Bit(argv[1]);
        chapters = readChapters(source + QStringLiteral("/chapters"));
    }
#ifdef HAFEZ_TESTBOOK
    if (chapters.empty() && QProcess::execute(QStringLiteral(HAFEZ_TESTBOOK), {temp.path()}) == 0) {
        source = QStringLiteral("test book made by testbook");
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
    QByteArray buffer(largestSize, Qt::Uninitialized);
    const int rounds = 15;

    qsizetype characters = 0;
    const double inflateAll = bestOf(rounds, [&] {
        for (const Chapter &c : chapters)
            inflateInto(c, buffer);
    });
    const double textAll = bestOf(rounds, [&] {
        characters = 0;
        for (const Chapter &c : chapters)
            characters += richtext::loadText(c.rtf).size();
    });
    const Chapter &big = chapters[largest];
    const double inflateBig = bestOf(rounds, [&] { inflateInto(big, buffer); });
    const double textBig = bestOf(rounds, [&] { (void)richtext::loadText(big.rtf); });
    const double buildBig = bestOf(5, [&] { (void)richtext::loadDocument(big.rtf); });

    std::printf("book: %s\n", qPrintable(source));
    std::printf("  %zu chapters, %lld bytes of RTF, %lld characters\n", chapters.size(), (long long)total,
                (long long)characters);
    std::printf("whole book, plain-text path: %8.2f ms (%6.1f MB/s)   inflate: %7.2f ms   ratio %.2f\n", textAll,
                total / textAll / 1e3, inflateAll, textAll / inflateAll);
    std::printf("largest chapter (%lld bytes):\n", (long long)largestSize);
    std::printf("  plain-text path:     %8.2f ms   inflate: %7.3f ms   ratio %.2f\n", textBig, inflateBig,
                textBig / inflateBig);
    std::printf("  document build:      %8.2f ms   inflate: %7.3f ms   ratio %.1f\n", buildBig, inflateBig,
                buildBig / inflateBig);
    return 0;
}
