// Makes the book's files in resources/ from the publisher's TSV:
// chapters/N.rtf (one per poem, then the credits), contents.txt, CREDITS.md.
//
//   bookgen DIVAN.tsv RESOURCES_DIR

#include "bookfiles.h"
#include "credits.h"
#include "divan.h"
#include "rtfwriter.h"

#include <QDir>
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
    for (const Couplet &c : poem.couplets)
        rtf.couplet(c.fa1, c.fa2, c.en1, c.en2);
    linkToPoem(rtf, poem);
    return rtf.finish();
}

void run(const QString &tsv, const QString &outDir)
{
    const QList<Poem> poems = readDivan(tsv);
    const QDir out(outDir);
    if (!out.mkpath(QStringLiteral("chapters")))
        throw std::runtime_error(QStringLiteral("cannot create %1/chapters").arg(outDir).toStdString());

    QList<QByteArray> contents;
    QString letter;
    for (const Poem &poem : poems) {
        const bool opensSection = poem.letter != letter;
        letter = poem.letter;
        writeFile(out.filePath(QStringLiteral("chapters/%1.rtf").arg(poem.number)),
                  poemChapter(poem, opensSection));
        contents.append(contentsLine(poem.number, poem.couplets.first().fa1));
    }
    const int creditsChapter = int(poems.size()) + 1;
    RtfWriter credits(creditsTitle());
    writeCredits(credits);
    writeFile(out.filePath(QStringLiteral("chapters/%1.rtf").arg(creditsChapter)), credits.finish());
    contents.append(contentsLine(creditsChapter, creditsTitle()));

    writeFile(out.filePath(QStringLiteral("contents.txt")), contents.join("\r\n"));
    writeFile(out.filePath(QStringLiteral("CREDITS.md")), creditsMarkdown());
    std::printf("%d chapters written to %s\n", creditsChapter, qPrintable(out.absolutePath()));
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: bookgen DIVAN.tsv RESOURCES_DIR\n");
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
