// How closely the reader's text follows LibreOffice's plain-text rendering of
// the shared corpus. Prints a report (share of files that match, failures by
// cause) and fails when a file that used to match stops matching, or when a
// file differs for a reason nobody has written down.
//
// What a fair comparison is. The reference is what LibreOffice's text export
// shows, not what a reader should show, so ours is rendered in its terms:
// - hidden text kept, footnote and endnote bodies left out (the reader's
//   options), the note anchor as its number, as a space or as nothing
//   (LibreOffice writes either, file by file);
// - block separators, soft line breaks and table cell markers as line ends;
//   a table at the very start of the document has QTextDocument's empty block
//   before it, which is not a line of text;
// - on both sides, as the corpus README asks: no byte-order mark, LF line
//   ends, trailing white space and trailing empty lines dropped; and beyond
//   it, each run of white space as one space and none at the ends of a line:
//   LibreOffice widens runs of spaces and turns list-label tabs into spaces.
#include "corpus.h"

#include "richtext/rtfreader.h"

#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QStringList>
#include <QTextStream>

#include <gtest/gtest.h>

#include <iostream>

namespace {

using namespace richtext;
using namespace richtext::test;

constexpr char16_t AnchorOpen = 0xE000;
constexpr char16_t AnchorClose = 0xE001;

// The plain-text sequence with note anchors bracketed so the comparison can
// render them the ways LibreOffice does.
class ReferenceSink final : public RtfSink
{
public:
    QString out;
    void text(QStringView text, const CharFormat &f) override
    {
        started = true;
        if (f.has(CharFormat::NoteMark))
            out += QChar(AnchorOpen) + text.toString() + QChar(AnchorClose);
        else
            out += text;
    }
    void blockFormat(const BlockFormat &) override {}
    void newBlock() override
    {
        started = true;
        out += u'\n';
    }
    void beginTable(int, int, const TableFormat &) override {}
    void beginCell(int, int, int, int) override
    {
        if (started)
            out += u'\n';
        started = true;
    }
    void endTable() override { out += u'\n'; }
    bool started = false;
};

enum class Anchor { Number, Space, Nothing };

QString normalise(QString s)
{
    if (s.startsWith(QChar(0xFEFF)))
        s.remove(0, 1);
    s.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    s.replace(u'\r', u'\n');
    s.replace(QChar::LineSeparator, u'\n');
    QStringList lines = s.split(u'\n');
    for (QString &line : lines)
        line = line.simplified();
    while (!lines.isEmpty() && lines.back().isEmpty())
        lines.removeLast();
    return lines.join(u'\n');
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

// Why a file differs, where the difference is LibreOffice's own doing or a
// choice of this reader. Checked by hand; a file that starts to match is
// reported so the entry can go.
const QMap<QString, QString> &knownCauses()
{
    static const QMap<QString, QString> causes = {
        {"gen-lo-fa-lists", "list labels: LibreOffice rebuilds them from the list table (1. for the file's \u0661.)"},
        {"lo-rtfexport-arabic-zero-numbering", "list labels: LibreOffice rebuilds them from the list table"},
        {"pandoc-list_legacy", "list labels: LibreOffice drops \\pntext and rebuilds labels"},
        {"tika-testRTFListLibreOffice", "list labels: LibreOffice rebuilds them from the list table"},
        {"tika-testRTFListMicrosoftWord", "list labels: LibreOffice rebuilds them from the list table"},
        {"rtfpipe-RtfParserTest_5", "list labels: LibreOffice rebuilds them from the list table"},
        {"tika-testRTFJapanese", "list labels: LibreOffice rebuilds them from the list table"},
        {"rtfpk-test10001Encoding", "list labels: LibreOffice rebuilds them from the list table"},
        {"rtfpipe-rtf2xml-fields_simple_format_switch", "fields: LibreOffice recomputes results (case switches)"},
        {"rtfpipe-rtf2xml-toc", "fields: LibreOffice makes a table of contents a section of its own"},
        {"rtfpipe-phprtflite-footnotes", "notes: LibreOffice numbers the notes in table cells 0"},
        {"pandoc-table_nested_malformed_itap", "tables: LibreOffice shows nothing of a table whose nesting skips levels"},
        {"rtfpipe-Issue50-1", "tables: vertically merged cells (\\clvmrg), whose covered parts LibreOffice writes as empty lines"},
        {"rtfpipe-RtfTestDocument", "tables: vertically merged cells (\\clvmrg), whose covered parts LibreOffice writes as empty lines"},
        {"tika-testRTFHyperlinkAndStyles", "code pages: LibreOffice cannot decode bytes of a \\fcharset1 font (U+FFFD)"},
        {"tika-testRTFInvalidUnicode", "lone surrogates: U+FFFD here, '?' in LibreOffice"},
        {"pandoc-list_complex", "list labels: LibreOffice rebuilds them from the list table"},
        {"rtfpipe-ListGoogle", "list labels: LibreOffice rebuilds them from the list table"},
        {"gen-lo-fa-fields", "fields: LibreOffice recomputes PAGE (0) where the file holds its result"},
    };
    return causes;
}

struct Result
{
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
    const QString reference = normalise(QString::fromUtf8(readFile(referencePath)));
    QString best;
    for (Anchor how : {Anchor::Number, Anchor::Space, Anchor::Nothing}) {
        QString ours = sink.out;
        ours.replace(QChar(0xFDD0), u'\n').replace(QChar(0xFDD1), u'\n');
        ours = normalise(renderAnchors(ours, how));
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
            if (knownCauses().contains(r.name))
                staleCauses.append(r.name);
            continue;
        }
        if (knownCauses().contains(r.name))
            byCause[knownCauses().value(r.name)].append(r.name);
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
        ADD_FAILURE() << name.toStdString() << " matches now: drop its entry from knownCauses()";
    EXPECT_TRUE(unexplained.isEmpty()) << unexplained.size() << " files differ for no known reason";
}

} // namespace
