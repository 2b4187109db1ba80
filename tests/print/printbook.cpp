/*
 * Makes the chapters and books that the print tests send, and checks on the printed pages that
 * couplets and headings stayed together. The chapter builders write RTF in which lines carry
 * numbered labels such as L0001 or C012a, and installBook packs chapters into a package and
 * installs it. checkKeeps looks for the labels of keptChapter in the view's text and on the pages,
 * then compares page numbers. ScratchBase points the scratch folder at a directory of its own
 * while it lives.
 */
#include "printbook.h"

#include "content/package.h"
#include "content/scratch.h"

#include <QFile>
#include <QHash>
#include <QRegularExpression>

namespace printtest {

// Chapters are numbered from 1 in the order given; an empty list installs a package without
// chapters.
void installBook(const std::vector<QByteArray> &chapters)
{
    std::vector<content::NewEntry> entries;
    for (size_t i = 0; i < chapters.size(); ++i)
        entries.push_back(content::chapterEntry(int(i) + 1, chapters[i]));
    content::installBookPackage(content::Package::fromBytes(content::serialize(entries)));
}

QByteArray numberedChapter(int lines)
{
    QByteArray rtf = "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Liberation Serif;}}\\f0\\fs24\n";
    for (int i = 1; i <= lines; ++i)
        rtf += QStringLiteral("L%1 a rose without a thorn in the garden of verse\\par\n")
                   .arg(i, 4, 10, QChar(u'0'))
                   .toLatin1();
    rtf += "}";
    return rtf;
}

// The labels are the same with and without `marked`; only the keep controls, and with `tableRows`
// the wording's table layout, differ.
QByteArray keptChapter(bool marked, int sections, bool tableRows)
{
    const QByteArray keepNext = marked ? "\\keepn" : "";
    const QByteArray keepLines = marked ? "\\keep" : "";
    QByteArray rtf = "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Liberation Serif;}}\\f0\\fs24\n";
    // Both counters run on across sections, so no label occurs twice; checkKeeps counts a repeated
    // one as missing.
    int filler = 0, couplet = 0;
    for (int s = 1; s <= sections; ++s) {
        // The filler varies from 0 to 8 paragraphs (5 for section 1, 1 for section 2, 0 for
        // section 9), so headings fall at different heights on the page.
        for (int i = 0; i < (s * 5) % 9; ++i)
            rtf += QStringLiteral("\\pard\\sa120 F%1 filler prose before the next section\\par\n")
                       .arg(++filler, 3, 10, QChar(u'0'))
                       .toLatin1();
        const QByteArray n = QStringLiteral("%1").arg(s, 2, 10, QChar(u'0')).toLatin1();
        rtf += "\\pard\\qc\\sb480\\sa480" + keepNext + "\\fs48 H" + n + " heading\\fs24\\par\n";
        rtf += "\\pard\\qc\\sb240\\sa360" + keepNext + "\\fs36 T" + n + " title\\fs24\\par\n";
        for (int c = 0; c < 3 + s % 4; ++c) {
            const QByteArray m = QStringLiteral("%1").arg(++couplet, 3, 10, QChar(u'0')).toLatin1();
            if (tableRows) {
                // Too long for two to a line: a couplet stacks them, one row
                // of the table under the other. Unmarked, the same two rows
                // as a table with borders, which asks for nothing.
                const QByteArray a =
                    " C" + m + "a the first half of the couplet, long enough to fill a line of its own";
                const QByteArray b = " C" + m + "b and the second half of it, just as long as the first one";
                if (marked) {
                    const QByteArray row = "\\trowd\\rtlrow\\cellx4500\\cellx9000 ";
                    rtf += row + "\\pard\\intbl\\qj" + a + "\\cell" + b + "\\cell " + row + "\\row";
                } else {
                    const QByteArray row = "\\trowd\\rtlrow\\clbrdrt\\brdrs\\cellx9000 ";
                    rtf += row + "\\pard\\intbl" + a + "\\cell " + row + "\\row " + row + "\\pard\\intbl" + b
                        + "\\cell " + row + "\\row";
                }
                // A tiny paragraph outside the table ends it; without one, the rows of
                // neighbouring couplets would run on as a single table.
                rtf += "\\pard\\fs8\\par\\fs24\n";
                continue;
            }
            // Both halves are one paragraph with a line break inside, so \keep alone can hold them
            // on one page.
            rtf += "\\pard\\qc\\sa200" + keepLines + " C" + m + "a the first half of the couplet\\line C" + m
                + "b and the second half of it\\par\n";
        }
    }
    rtf += "}";
    return rtf;
}

KeepCheck checkKeeps(const QString &text, const std::vector<PdfPage> &pages, const QRectF &area)
{
    static const QRegularExpression label(QStringLiteral("\\b[HTCF]\\d+[ab]?\\b"));
    QStringList expected;
    for (auto it = label.globalMatch(text); it.hasNext();)
        expected.append(it.next().captured());
    // Two points of slack for glyph boxes that stick out; a label outside the area, as in a
    // running head, is not counted.
    const QRectF seen = area.adjusted(-2, -2, 2, 2);
    QHash<QString, QList<int>> printedOn;
    for (size_t p = 0; p < pages.size(); ++p)
        for (const PdfWord &w : pages[p].words)
            if (label.match(w.text).capturedLength() == w.text.size() && seen.contains(w.box))
                printedOn[w.text].append(int(p));

    KeepCheck check;
    // Gives -1 for a label found nowhere, so a couplet with both halves absent is reported as
    // missing but not as split.
    const auto page = [&](const QString &l) { return printedOn.value(l).value(0, -1); };
    for (const QString &l : expected)
        if (printedOn.value(l).size() != 1)
            check.missing.append(l);
    for (qsizetype i = 0; i < expected.size(); ++i) {
        const QString &l = expected[i];
        // Each couplet is judged once, from its first half: C012a is compared with C012b and
        // reported as C012.
        if (l.endsWith(u'a') && page(l) != page(l.chopped(1) + u'b'))
            check.splitCouplets.append(l.chopped(1));
        // The two labels after a heading are its title and the first half of its first couplet;
        // all three must share a page.
        if (l.startsWith(u'H')
            && (i + 2 >= expected.size() || page(l) != page(expected[i + 1])
                || page(l) != page(expected[i + 2])))
            check.strandedHeadings.append(l);
    }
    return check;
}

// A file that cannot be opened gives an empty array, which callers can take as a reason to skip.
QByteArray corpusFile(const QString &name)
{
    QFile file(QStringLiteral(HAFEZ_SHARED_DIR "/rtf-corpus/files/") + name);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

ScratchBase::ScratchBase()
{
    content::scratch::setBaseForTesting(m_dir.path() + QStringLiteral("/scratch"));
}

ScratchBase::~ScratchBase()
{
    content::scratch::setBaseForTesting(QString());
}

} // namespace printtest
