// Writes the Divan as a manuscript, as its publisher would hand it in: one
// RTF file per poem (N.rtf, then the credits), book.ini, the window
// pictures painted in the Divan's own words, and CREDITS.md. bookpack make
// turns it into resources/ as it does any other book (tools/book/resources.sh).
//
//   bookgen DIVAN.tsv MANUSCRIPT_DIR

#include "bookfiles.h"
#include "credits.h"
#include "divan.h"
#include "rtfwriter.h"
#include "skins.h"

#include <QDir>
#include <QGuiApplication>
#include <cstdio>
#include <stdexcept>

namespace {

using namespace book;

QByteArray poemChapter(const Poem &poem, bool opensSection)
{
    RtfWriter rtf(QStringLiteral("حافظ، ") + poemTitle(poem));
    // The first poem of each rhyme-letter section opens with the section's
    // heading. Each chapter prints as a job of its own, so the section starts
    // on a new page anyway; the heading stays on the page of the poem it
    // opens, held there with the title and first couplet.
    if (opensSection)
        rtf.heading(QStringLiteral("حرف ") + letterName(poem.letter));
    rtf.title(poemTitle(poem));
    // A divan's contents list names each poem by its opening line.
    rtf.outlineNext();
    for (const Couplet &c : poem.couplets)
        rtf.couplet(c.fa1, c.fa2, c.en1, c.en2);
    linkToPoem(rtf, poem);
    return rtf.finish();
}

// What the Divan says of itself. Its sites are the two the main menu has
// always offered.
const char kBookIni[] = "[book]\n"
                        "title=دیوان حافظ\n"
                        "title-en=The Divan of Hafez\n"
                        "author=حافظ\n"
                        "language=fa\n"
                        "id=io.github.qtdivan.Hafez\n"
                        "version=1.0\n"
                        "license=CC-BY-SA-3.0-US\n"
                        "fal=1-495\n"
                        "[site1]\n"
                        "label=گنجور\n"
                        "url=https://ganjoor.net/hafez/ghazal\n"
                        "[site2]\n"
                        "label=کتابخانهٔ پرسئوس\n"
                        "url=https://github.com/PerseusDL/canonical-farsiLit\n";

void run(const QString &tsv, const QString &outDir)
{
    const QList<Poem> poems = readDivan(tsv);
    const QDir out(outDir);
    if (!out.mkpath(QStringLiteral(".")))
        throw std::runtime_error(QStringLiteral("cannot create %1").arg(outDir).toStdString());

    QString letter;
    for (const Poem &poem : poems) {
        const bool opensSection = poem.letter != letter;
        letter = poem.letter;
        writeFile(out.filePath(QStringLiteral("%1.rtf").arg(poem.number)), poemChapter(poem, opensSection));
    }
    const int creditsChapter = int(poems.size()) + 1;
    RtfWriter credits(creditsTitle());
    writeCredits(credits);
    writeFile(out.filePath(QStringLiteral("%1.rtf").arg(creditsChapter)), credits.finish());

    writeFile(out.filePath(QStringLiteral("book.ini")), QByteArray(kBookIni));
    // The Divan's pictures are its own: its edition, its couplets.
    const skins::Skin skin = skins::divan();
    for (int k : skins::kDivanPictures)
        for (int scale : {1, 2})
            writeFile(out.filePath(QStringLiteral("image%1%2.jpg").arg(k).arg(scale == 2 ? "@2x" : "")),
                      skins::baselineJpeg(skins::kPainters[k - 1](skin, scale)));
    writeFile(out.filePath(QStringLiteral("CREDITS.md")), creditsMarkdown());
    std::printf("%d chapters written to %s\n", creditsChapter, qPrintable(out.absolutePath()));
}

} // namespace

int main(int argc, char **argv)
{
    // The pictures are painted off screen, the same on any machine.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: bookgen DIVAN.tsv MANUSCRIPT_DIR\n");
        return 2;
    }
    try {
        run(QString::fromLocal8Bit(argv[1]), QString::fromLocal8Bit(argv[2]));
    } catch (const std::exception &e) {
        std::fprintf(stderr, "bookgen: %s\n", e.what());
        return 1;
    }
    return 0;
}
