// Writes a large test book for benchmarks and load tests (not shipped):
// OUTDIR/chapters/1..168.rtf in the book's RTF dialect, OUTDIR/contents.txt
// and copies of the window pictures, so `bookpack build OUTDIR -o X.pkg`
// gives a complete book.
//
//   testbook OUTDIR [--divan DIVAN.tsv] [--pictures DIR] [--word]
//
// The chapters have the size profile of a large commercial edition: 168
// chapters from 3,810 to 636,591 bytes, 6,128,853 bytes in all, each exact.
// With --word they are written in the dialect of a Windows word processor
// (revision ids, a run every few words, each with its \rtlch/\ltrch pair),
// which takes more bytes for the same text: 168 chapters from 4,184 to
// 699,049 bytes, 6,730,000 in all.
// Their text is the Divan's, couplets with their translations as footnotes
// and commentary paragraphs made of its hemistichs, mixed so that the common
// two-letter word "در" occurs about 7,900 times in the book.

#include "bookfiles.h"
#include "divan.h"
#include "rtfwriter.h"

#include <QDir>
#include <QFile>
#include <cmath>
#include <cstdio>
#include <optional>
#include <stdexcept>

namespace {

using namespace book;

constexpr int chapterCount = 168;
struct SizeProfile {
    qsizetype smallest, largest, total;
};
constexpr SizeProfile bookProfile{3810, 636591, 6128853};
constexpr SizeProfile wordProfile{4184, 699049, 6730000};
// The profile of the book being written.
qsizetype smallest = bookProfile.smallest, largest = bookProfile.largest, total = bookProfile.total;
RtfWriter::Dialect dialect = RtfWriter::Dialect::Book;
constexpr double wordHits = 7900; // of the common word below, over the whole book
const QString commonWord = QStringLiteral("در");
// Chapters with a page break, and every n-th chapter with a hyperlink field.
const QList<int> pageBreakChapters{23, 117};
constexpr int linkEvery = 8;
constexpr qsizetype linkReserve = 700, titleReserve = 500;

// Chapter sizes: a smooth profile from the smallest to the largest, rising
// evenly in the logarithm and steeply at the end like a real book's (most
// chapters of 5 to 40 KB, a few long ones), the sum exact.
QList<qsizetype> chapterSizes()
{
    auto profile = [](double q, int k) {
        const double u = double(k) / (chapterCount - 1);
        return smallest * std::pow(double(largest) / smallest, 0.6 * u + 0.4 * std::pow(u, q));
    };
    auto sum = [&](double q) {
        double s = 0;
        for (int k = 0; k < chapterCount; ++k)
            s += profile(q, k);
        return s;
    };
    double lo = 1, hi = 400; // sum falls as q grows
    for (int i = 0; i < 100; ++i) {
        const double mid = (lo + hi) / 2;
        (sum(mid) > total ? lo : hi) = mid;
    }
    QList<qsizetype> sorted;
    qsizetype s = 0;
    for (int k = 0; k < chapterCount; ++k) {
        sorted.append(k == 0                      ? smallest
                          : k == chapterCount - 1 ? largest
                                                  : qsizetype(std::llround(profile(lo, k))));
        s += sorted.last();
    }
    sorted[chapterCount / 2] += total - s; // rounding, onto a middle chapter
    // Spread long and short chapters through the book (73 is prime to 168).
    QList<qsizetype> sizes(chapterCount);
    for (int c = 0; c < chapterCount; ++c)
        sizes[c] = sorted[(c * 73 + 40) % chapterCount];
    return sizes;
}

// Walks the Divan's couplets in order, round and round.
class Cursor {
public:
    Cursor(const QList<Poem> &poems, int poem) : m_poems(poems), m_poem(poem) { }
    const Poem &poem() const { return m_poems[m_poem]; }
    const Couplet &couplet() const { return poem().couplets[m_couplet]; }
    bool atPoemStart() const { return m_couplet == 0; }
    void next()
    {
        if (++m_couplet == poem().couplets.size()) {
            m_couplet = 0;
            m_poem = (m_poem + 1) % int(m_poems.size());
        }
    }

private:
    const QList<Poem> &m_poems;
    int m_poem;
    int m_couplet = 0;
};

class Generator {
public:
    explicit Generator(const QList<Poem> &poems)
        : m_verse(poems, 0), m_prose(poems, int(poems.size()) / 2) { }

    // One chapter of exactly `size` bytes; `title` gets its contents title.
    QByteArray chapter(int number, qsizetype size, QString &title)
    {
        title.clear();
        RtfWriter rtf(QStringLiteral("بخش %1").arg(number), dialect);
        rtf.title(QStringLiteral("بخش %1").arg(number));
        const bool withLink = number % linkEvery == 1 && size > 4 * linkReserve + smallest;
        bool pageBreakDue = pageBreakChapters.contains(number);
        const qsizetype room = size - (withLink ? linkReserve : 0) - (pageBreakDue ? titleReserve : 0);
        int poemsHere = 0;
        // A chapter too small for a commentary paragraph of three couplets
        // starts with a shorter one.
        int proseCouplets = 3;
        for (;;) {
            std::optional<RtfWriter> next = rtf;
            int hits = 0;
            const bool prose = m_hits < (m_bytes + double(rtf.size())) * (wordHits / total);
            const QString firstLine = prose ? m_prose.couplet().fa1 : m_verse.couplet().fa1;
            if (prose) {
                hits = commentary(*next, proseCouplets);
            } else {
                if (m_verse.atPoemStart()) {
                    // The page break goes before the second poem of its chapter.
                    const bool breakHere = pageBreakDue && poemsHere > 0;
                    next->title(poemTitle(m_verse.poem()), breakHere);
                    pageBreakDue = pageBreakDue && !breakHere;
                }
                const Couplet &c = m_verse.couplet();
                next->couplet(c.fa1, c.fa2, c.en1, c.en2);
                hits = count(c.fa1) + count(c.fa2);
            }
            if (next->size() > room) {
                if (prose && title.isEmpty() && proseCouplets > 1) {
                    --proseCouplets;
                    continue;
                }
                break;
            }
            rtf = std::move(*next);
            m_hits += hits;
            if (title.isEmpty())
                title = firstLine;
            if (prose) {
                for (int i = 0; i < proseCouplets; ++i)
                    m_prose.next();
                proseCouplets = 3;
            } else {
                poemsHere += m_verse.atPoemStart() ? 1 : 0;
                m_verse.next();
            }
        }
        if (pageBreakDue) // too short for a second poem: break before the next title
            rtf.title(poemTitle(m_verse.poem()), true);
        if (withLink) {
            linkToPoem(rtf, m_verse.poem());
            m_hits += 1;
        }
        if (title.isEmpty())
            throw std::runtime_error(
                QStringLiteral("chapter %1 has no room for text").arg(number).toStdString());
        title.replace(QChar(0x0654), QChar(0x0621)); // the contents text is plain code page 1256
        if (rtf.size() > size)
            throw std::runtime_error(
                QStringLiteral("chapter %1 overflows its size").arg(number).toStdString());
        rtf.pad(size - rtf.size());
        m_bytes += size;
        return rtf.finish();
    }

private:
    static int count(const QString &s) { return int(s.count(commonWord)); }

    // A commentary paragraph: the next `couplets` couplets' hemistichs as prose.
    int commentary(RtfWriter &rtf, int couplets)
    {
        Cursor c = m_prose;
        QStringList parts;
        for (int i = 0; i < couplets; ++i, c.next())
            parts << c.couplet().fa1 << c.couplet().fa2;
        const QString text = parts.join(QStringLiteral("، ")) + QStringLiteral(".");
        rtf.paragraph(text);
        return count(text);
    }

    Cursor m_verse, m_prose;
    double m_hits = 0, m_bytes = 0;
};

void run(const QString &outDir, const QString &divan, const QString &pictures)
{
    const QList<Poem> poems = readDivan(divan);
    const QDir out(outDir);
    if (!out.mkpath(QStringLiteral("chapters")))
        throw std::runtime_error(QStringLiteral("cannot create %1/chapters").arg(outDir).toStdString());
    Generator gen(poems);
    const QList<qsizetype> sizes = chapterSizes();
    QList<QByteArray> contents;
    for (int n = 1; n <= chapterCount; ++n) {
        QString title;
        writeFile(out.filePath(QStringLiteral("chapters/%1.rtf").arg(n)),
                  gen.chapter(n, sizes[n - 1], title));
        contents.append(contentsLine(n, title));
    }
    writeFile(out.filePath(QStringLiteral("contents.txt")), contents.join("\r\n"));
    for (int i = 1; i <= 4; ++i) {
        const QString name = QStringLiteral("image%1.jpg").arg(i);
        QFile source(QDir(pictures).filePath(name));
        if (!source.open(QIODevice::ReadOnly))
            throw std::runtime_error(
                QStringLiteral("%1: %2").arg(source.fileName(), source.errorString()).toStdString());
        writeFile(out.filePath(name), source.readAll());
    }
    std::printf("%d chapters, %lld bytes, in %s\n", chapterCount, static_cast<long long>(total),
                qPrintable(out.absolutePath()));
}

} // namespace

int main(int argc, char **argv)
{
    QString outDir, divan = QStringLiteral(BOOK_DIVAN_TSV), pictures = QStringLiteral(BOOK_PICTURES_DIR);
    for (int i = 1; i < argc; ++i) {
        const QByteArray a = argv[i];
        if (a == "--word") {
            dialect = RtfWriter::Dialect::Word;
            smallest = wordProfile.smallest, largest = wordProfile.largest, total = wordProfile.total;
        } else if ((a == "--divan" || a == "--pictures") && i + 1 < argc)
            (a == "--divan" ? divan : pictures) = QString::fromLocal8Bit(argv[++i]);
        else if (outDir.isEmpty() && !a.startsWith("--"))
            outDir = QString::fromLocal8Bit(a);
        else
            outDir.clear(), i = argc;
    }
    if (outDir.isEmpty()) {
        std::fprintf(stderr, "usage: testbook OUTDIR [--divan DIVAN.tsv] [--pictures DIR] [--word]\n");
        return 2;
    }
    try {
        run(outDir, divan, pictures);
    } catch (const std::exception &e) {
        std::fprintf(stderr, "testbook: %s\n", e.what());
        return 1;
    }
    return 0;
}
