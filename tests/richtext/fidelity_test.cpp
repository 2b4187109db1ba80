// How closely the reader's text follows LibreOffice's plain-text rendering of
// the shared corpus. Prints a report (share of files that match, the files
// that differ with their causes) and fails when a file differs that is not
// in the table of expected differences below, or when one listed there
// matches: a regression and an improvement both show.
//
// Both texts are normalised exactly as the corpus README says (no byte-order
// mark, LF line ends, trailing white space of each line and trailing empty
// lines dropped). Our document is written out in LibreOffice's terms first,
// and one mark of LibreOffice's export is read back; README.md beside this
// file gives each of these rules and why it hides no difference.
#include "corpus.h"

#include "richtext/rtfreader.h"

#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QStringList>
#include <QTextStream>

#include <gtest/gtest.h>

#include <algorithm>
#include <iostream>

namespace {

using namespace richtext;
using namespace richtext::test;

constexpr char16_t AnchorOpen = 0xE000;
constexpr char16_t AnchorClose = 0xE001;

// Our document as LibreOffice writes text: one line per block, line break
// and table cell; list items with LibreOffice's indent and label; note
// anchors bracketed, to be written the three ways LibreOffice writes them.
class ReferenceSink final : public RtfSink {
public:
    QString out;
    void text(QStringView text, const CharFormat &f) override
    {
        started = true;
        // LibreOffice's text holds nothing for a picture.
        if (f.picture >= 0)
            return;
        if (f.has(CharFormat::ListLabel))
            m_label += text;
        else if (f.has(CharFormat::NoteMark))
            m_line += QChar(AnchorOpen) + text.toString() + QChar(AnchorClose);
        else
            m_line += text;
    }
    void blockFormat(const BlockFormat &f) override { m_format = f; }
    void newBlock() override
    {
        started = true;
        endLine();
        out += u'\n';
    }
    void beginTable(int rows, int columns, const TableFormat &) override
    {
        m_columns = columns;
        m_coveredBelow.assign(size_t(rows) * size_t(columns), false);
        m_next = 0;
    }
    void beginCell(int row, int column, int rowSpan, int) override
    {
        // A table at the very start has QTextDocument's empty block before
        // it, which is no line of text.
        if (started) {
            endLine();
            out += u'\n';
        }
        started = true;
        coveredLines(size_t(row) * size_t(m_columns) + size_t(column));
        for (int r = row + 1; r < row + rowSpan; ++r)
            m_coveredBelow[size_t(r) * size_t(m_columns) + size_t(column)] = true;
    }
    void endTable() override
    {
        endLine();
        out += u'\n';
        coveredLines(m_coveredBelow.size());
    }
    void finish() { endLine(); }
    bool started = false;

private:
    // LibreOffice indents a list item (a paragraph with a label, or one
    // that names a list) by four spaces a level, writes a bullet as the
    // bullet of its level, and the label's tab as a space; an item whose
    // level shows no label (its headings) gets seven spaces.
    void endLine()
    {
        if (m_format.list >= 0 || !m_label.isEmpty()) {
            QString label = m_label;
            if (label.endsWith(u'\t') || label.endsWith(u' '))
                label.chop(1);
            const int level = m_format.listLevel;
            if (label.isEmpty()) {
                out += QString(7, u' ');
            } else {
                // A bullet: one character and no digit (numbers carry
                // punctuation, as in "1." or "a)").
                if (label.size() == 1 && !label[0].isDigit())
                    label = QString(QChar(u"\u2022\u25E6\u25AA"[level % 3]));
                out += QString(4 * (level + 1), u' ') + label + u' ';
            }
        } else {
            out += m_label;
        }
        out += m_line;
        m_label.clear();
        m_line.clear();
        m_format = {};
    }
    // LibreOffice writes a cell covered by the merged cell above it as an
    // empty line where it stands; QTextDocument's table has no cell there.
    void coveredLines(size_t upTo)
    {
        for (; m_next < upTo && m_next < m_coveredBelow.size(); ++m_next) {
            if (m_coveredBelow[m_next])
                out += u'\n';
        }
        m_next = std::max(m_next, upTo);
    }
    QString m_label, m_line;
    BlockFormat m_format;
    int m_columns = 0;
    std::vector<bool> m_coveredBelow; // by row * columns + column
    size_t m_next = 0;
};

enum class Anchor { Number, Space, Nothing };

// The corpus README's normalisation, nothing more.
QString normalise(QString s)
{
    if (s.startsWith(QChar(0xFEFF)))
        s.remove(0, 1);
    s.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    s.replace(u'\r', u'\n');
    QStringList lines = s.split(u'\n');
    for (QString &line : lines) {
        qsizetype n = line.size();
        while (n > 0 && line[n - 1].isSpace())
            --n;
        line.truncate(n);
    }
    while (!lines.isEmpty() && lines.back().isEmpty())
        lines.removeLast();
    return lines.join(u'\n');
}

// LibreOffice writes each space of a run of spaces inside a line as
// U+2006 U+0020.
QString readSpaceRuns(QString reference)
{
    return reference.replace(QStringLiteral("\u2006 "), QStringLiteral(" "));
}

QString renderAnchors(const QString &s, Anchor how)
{
    QString out;
    out.reserve(s.size());
    bool inside = false;
    for (QChar c : s) {
        if (c == AnchorOpen) {
            inside = true;
            if (how == Anchor::Space)
                out += u' ';
        } else if (c == AnchorClose) {
            inside = false;
        } else if (!inside || how == Anchor::Number) {
            out += c;
        }
    }
    return out;
}

// The files that differ, each with its cause: LibreOffice's own doing, or
// a choice of this reader. Checked by hand.
const QMap<QString, QString> &expectedDifferences()
{
    static const QMap<QString, QString> causes = {
        {"gen-lo-fa-fields", "fields: LibreOffice recomputes PAGE (0) where the file holds its result (2)"},
        {"rtfpipe-rtf2xml-fields_simple_format_switch",
         "fields: LibreOffice recomputes the results, without their case switches, and FILENAME as its own file's name"},
        {"rtfpipe-rtf2xml-toc",
         "fields: LibreOffice puts a table of contents in a section of its own, which adds an empty line"},
        {"pandoc-list_legacy",
         "lists: the paragraphs name lists (\\ls) the document does not define; LibreOffice shows no label, "
         "the reader the stored \\pntext"},
        {"rtfjs-HOMEAUDIOMETER",
         "symbol fonts: a font named Symbol (no \\fcharset2) draws a bullet at 0xB7; LibreOffice shows it, "
         "but its text has the byte's Windows-1252 '\u00B7'"},
        {"rtfpipe-RtfParserTest_5",
         "symbol fonts: LibreOffice writes a Symbol-font '-' as U+F02D (private use); the reader reads the byte in Windows-1252"},
        {"rtfpipe-ListGoogle",
         "LibreOffice writes 80 spaces before the first paragraph (a bordered one); the file has none"},
        {"pandoc-table_nested_malformed_itap",
         "tables: LibreOffice shows nothing of a table whose nesting skips levels"},
        {"rtfpipe-Issue50-1",
         "tables: a \\sect right after a table ends an empty paragraph here, which LibreOffice leaves out before a "
         "continuous section (and keeps in lo-rtfimport-breakpage-table)"},
        {"rtfpipe-phprtflite-footnotes", "notes: LibreOffice numbers the notes in table cells 0"},
        {"tika-testRTFHyperlinkAndStyles",
         "code pages: LibreOffice cannot decode the bytes of a \\fcharset1 (default charset) font and writes U+FFFD; "
         "the reader uses the document's code page"},
        {"tika-testRTFInvalidUnicode",
         "lone surrogates: the reader shows U+FFFD; LibreOffice '?', and drops the character after a lone high surrogate"},
    };
    return causes;
}

struct Result {
    QString name;
    bool matched = false;
    QString detail;
};

Result compare(const QString &rtfPath, const QString &referencePath)
{
    Result r;
    r.name = QFileInfo(rtfPath).completeBaseName();
    const QByteArray bytes = readFile(rtfPath);
    RtfOptions options;
    options.gatherNotes = false;
    options.showHidden = true;
    ReferenceSink sink;
    readChapter(bytes, sink, options);
    sink.finish();
    sink.out.replace(QChar::LineSeparator, u'\n');
    const QString reference = normalise(readSpaceRuns(QString::fromUtf8(readFile(referencePath))));
    QString best;
    for (Anchor how : {Anchor::Number, Anchor::Space, Anchor::Nothing}) {
        const QString ours = normalise(renderAnchors(sink.out, how));
        if (ours == reference) {
            r.matched = true;
            return r;
        }
        if (best.isEmpty())
            best = ours;
    }
    const QStringList a = best.split(u'\n'), b = reference.split(u'\n');
    qsizetype i = 0;
    while (i < a.size() && i < b.size() && a[i] == b[i])
        ++i;
    r.detail = QStringLiteral("line %1: ours \"%2\" / reference \"%3\"")
                   .arg(i + 1)
                   .arg(i < a.size() ? a[i].left(60) : QStringLiteral("(end)"))
                   .arg(i < b.size() ? b[i].left(60) : QStringLiteral("(end)"));
    return r;
}

TEST(Fidelity, CorpusAgainstLibreOffice)
{
    const QStringList files = corpusFiles();
    if (files.isEmpty())
        GTEST_SKIP() << "no corpus at " << corpusDir().toStdString();
    QList<Result> results;
    for (const QString &file : files) {
        const QString ref = corpusDir() + QStringLiteral("/reference/") + QFileInfo(file).completeBaseName()
            + QStringLiteral(".txt");
        if (QFile::exists(ref))
            results.append(compare(file, ref));
    }
    int matched = 0;
    QMap<QString, QStringList> byCause;
    QStringList unexplained, staleCauses;
    for (const Result &r : results) {
        if (r.matched) {
            ++matched;
            if (expectedDifferences().contains(r.name))
                staleCauses.append(r.name);
            continue;
        }
        if (expectedDifferences().contains(r.name))
            byCause[expectedDifferences().value(r.name)].append(r.name);
        else
            unexplained.append(r.name + QStringLiteral(": ") + r.detail);
    }
    QString report;
    QTextStream out(&report);
    out << "Fidelity against LibreOffice: " << matched << " of " << results.size() << " files match ("
        << QString::number(100.0 * matched / std::max<qsizetype>(1, results.size()), 'f', 1) << "%)\n";
    for (auto it = byCause.cbegin(); it != byCause.cend(); ++it)
        out << "  " << it.key() << ": " << it.value().join(QStringLiteral(", ")) << "\n";
    for (const QString &u : unexplained)
        out << "  unexplained: " << u << "\n";
    out.flush();
    std::cout << report.toStdString();
    for (const QString &name : staleCauses)
        ADD_FAILURE() << name.toStdString() << " matches now: take it out of expectedDifferences()";
    EXPECT_TRUE(unexplained.isEmpty()) << unexplained.size() << " files differ for no known reason";
}

} // namespace
