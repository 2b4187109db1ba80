/*
 * Gets the text of a printed PDF back through pdftotext and judges whether an expected text came
 * through the print. readPdf turns the tool's bounding-box output into pages of words, allText
 * flattens those pages into one string, and printedAllWords compares that string with the expected
 * text. Both texts pass through comparableWords first, so they are folded and cut the same way
 * before anything is counted. No state is carried from one call to the next except compiled
 * patterns.
 */
#include "pdfcheck.h"

#include <QHash>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QStandardPaths>

#include <algorithm>

namespace printtest {

bool havePdfTools()
{
    return !QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty();
}

QString PdfPage::text() const
{
    QStringList parts;
    for (const PdfWord &w : words)
        parts.append(w.text);
    return parts.join(u' ');
}

std::vector<PdfPage> readPdf(const QString &pdfPath)
{
    QProcess process;
    // The path goes as its own argument with no shell between, so spaces need no quoting; the last
    // "-" sends the result to standard output.
    process.start(QStringLiteral("pdftotext"),
                  {QStringLiteral("-bbox"), QStringLiteral("-enc"), QStringLiteral("UTF-8"), pdfPath,
                   QStringLiteral("-")});
    std::vector<PdfPage> pages;
    // A tool that will not start, takes over two minutes, crashes or exits with an error gives the
    // same empty list as a document without pages.
    if (!process.waitForFinished(120000) || process.exitStatus() != QProcess::NormalExit
        || process.exitCode() != 0)
        return pages;
    const QString html = QString::fromUtf8(process.readAllStandardOutput());
    // Groups 1 and 2 belong to a page, 3 to 7 to a word, so a filled group 1 tells which
    // alternative matched.
    static const QRegularExpression item(QStringLiteral(
        R"re(<page width="([\d.]+)" height="([\d.]+)">|<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">([^<]*)</word>)re"));
    for (auto it = item.globalMatch(html); it.hasNext();) {
        const auto m = it.next();
        if (m.capturedLength(1) > 0) {
            pages.push_back({QSizeF(m.captured(1).toDouble(), m.captured(2).toDouble()), {}});
        } else if (!pages.empty()) {
            QString text = m.captured(7);
            // The ampersand comes last: "&amp;lt;" must end as "&lt;", and decoding it first would
            // go on to make "<" of it.
            text.replace(QLatin1String("&lt;"), QLatin1String("<"))
                .replace(QLatin1String("&gt;"), QLatin1String(">"))
                .replace(QLatin1String("&quot;"), QLatin1String("\""))
                .replace(QLatin1String("&apos;"), QLatin1String("'"))
                .replace(QLatin1String("&amp;"), QLatin1String("&"));
            const QPointF topLeft(m.captured(3).toDouble(), m.captured(4).toDouble());
            const QPointF bottomRight(m.captured(5).toDouble(), m.captured(6).toDouble());
            pages.back().words.push_back({text, QRectF(topLeft, bottomRight)});
        }
    }
    return pages;
}

QString allText(const std::vector<PdfPage> &pages)
{
    QStringList parts;
    for (const PdfPage &p : pages)
        parts.append(p.text());
    return parts.join(u'\n');
}

namespace {

// Latin ligature glyphs (fi, ffl, ...) have no character of their own in a
// font's character map, so they too vanish from extracted text ("offer"
// comes out as "o er"). Cutting words at these letter pairs on both sides
// compares what is left.
QStringList splitAtLigatures(const QStringList &words)
{
    // Longer sequences stand first: "office" gives "o" and "ce", where trying "ff" before "ffi"
    // would leave "ice".
    static const QRegularExpression ligature(QStringLiteral("ffi|ffl|ff|fi|fl"));
    QStringList pieces;
    for (const QString &w : words)
        for (const QString &piece : w.split(ligature, Qt::SkipEmptyParts))
            pieces.append(piece);
    return pieces;
}

} // namespace

QStringList comparableWords(const QString &text)
{
    const QString normal = text.normalized(QString::NormalizationForm_KC);
    QStringList words;
    QString word;
    for (QChar c : normal) {
        if (c == u'\u064A' || c == u'\u0649')
            c = u'\u06CC';
        else if (c == u'\u0643')
            c = u'\u06A9';
        // Skipped before the letter test, since a mark or joiner is no letter and would otherwise
        // end the word in its middle.
        if (c == u'\u0640' || c == u'\u200C' || c == u'\u200D' || c.category() == QChar::Mark_NonSpacing)
            continue;
        if (c.isLetterOrNumber()) {
            word.append(c.toCaseFolded());
        } else if (!word.isEmpty()) {
            words.append(word);
            word.clear();
        }
    }
    if (!word.isEmpty())
        words.append(word);
    return splitAtLigatures(words);
}

namespace {

// The first range also holds the Persian digits, so printedAllWords treats a number written in
// them as letters, not as a word to be counted.
bool isArabicLetter(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= 0x0600 && u <= 0x06FF) || (u >= 0xFB50 && u <= 0xFDFF) || (u >= 0xFE70 && u <= 0xFEFF);
}

bool hasArabicLetter(const QString &word)
{
    return std::any_of(word.begin(), word.end(), isArabicLetter);
}

} // namespace

bool printedAllWords(const QString &expected, const QString &printed, QStringList *problems)
{
    auto note = [problems](const QString &what) {
        if (problems && problems->size() < 10)
            problems->append(what);
    };
    // Counts, not a set: if "rose" is expected twice and printed once, the second one is a miss.
    QHash<QString, int> available;
    QSet<QChar> printedLetters;
    for (const QString &w : comparableWords(printed)) {
        ++available[w];
        for (QChar c : w)
            if (isArabicLetter(c))
                printedLetters.insert(c);
    }
    bool ok = true;
    QSet<QChar> expectedLetters;
    for (const QString &w : comparableWords(expected)) {
        if (hasArabicLetter(w)) {
            // A word with even one Arabic-script letter is not looked up; its characters only
            // widen the set of letters allowed in print.
            for (QChar c : w)
                expectedLetters.insert(c);
        } else if (available.value(w) > 0) {
            --available[w];
        } else {
            ok = false;
            note(w);
        }
    }
    for (QChar c : std::as_const(printedLetters)) {
        if (!expectedLetters.contains(c)) {
            ok = false;
            note(QStringLiteral("unexpected letter ") + c);
        }
    }
    if (!expectedLetters.isEmpty() && printedLetters.isEmpty()) {
        ok = false;
        note(QStringLiteral("no Persian letter printed"));
    }
    return ok;
}

} // namespace printtest
