// loadText() and loadDocument() are two consumers of one reading pass; the
// search finds positions in the first and the view selects them in the
// second, so they must hold the same characters, position for position.
#include "corpus.h"

#include "richtext/rtfload.h"

#include <QTextDocument>

#include <gtest/gtest.h>

namespace {

using namespace richtext;
using namespace richtext::test;

// The first position where the two differ, with context, for the failure message.
std::string firstDifference(const QString &a, const QString &b)
{
    qsizetype i = 0;
    while (i < a.size() && i < b.size() && a[i] == b[i])
        ++i;
    auto show = [i](const QString &s) {
        QString part = s.mid(std::max<qsizetype>(0, i - 20), 40);
        QString out;
        for (QChar c : part)
            out += c.unicode() < 0x20 || c.unicode() >= 0x2028
                ? QStringLiteral("<%1>").arg(c.unicode(), 4, 16, QChar(u'0'))
                : QString(c);
        return out.toStdString();
    };
    return "at " + std::to_string(i) + " of " + std::to_string(a.size()) + "/" + std::to_string(b.size())
        + "\n text: " + show(a) + "\n  doc: " + show(b);
}

class SameSequence : public testing::TestWithParam<QString> { };

TEST_P(SameSequence, TextEqualsDocument)
{
    const QByteArray bytes = readFile(GetParam());
    const QString text = loadText(bytes);
    const auto doc = loadDocument(bytes);
    const QString raw = doc->toRawText();
    ASSERT_EQ(text.size() + 1, doc->characterCount());
    ASSERT_TRUE(text == raw) << firstDifference(text, raw);
}

// Control words that change only the look of the text are passed over
// without effect when only the characters are read; each case puts one where
// acting on it or not could tell: between the bytes of a double-byte
// character, at the end of a Unicode fallback, after \*, beside hidden text
// and code page switches.
TEST(SameSequence, FormattingWordsAmongText)
{
    const struct {
        const char *rtf;
        QString text;
    } cases[] = {
        // The word ends the pending lead byte in both readings alike.
        {"{\\rtf1\\ansi{\\fonttbl{\\f0\\fcharset128 M;}}\\f0 \\'81\\b\\'40x\\'81\\'40}",
         QStringLiteral("\uFFFD@x\u3000")},
        {"{\\rtf1\\ansi\\uc1 a\\u1234\\fs20 ?b\\u1234\\lang1065 ?c}", QStringLiteral("a\u04D2?b\u04D2?c")},
        {"{\\rtf1\\ansi a{\\*\\b bold}b{\\*\\insrsid1 gone}c}", QStringLiteral("aboldbc")},
        {"{\\rtf1\\ansi a\\v\\b hid\\v0\\i den\\plain\\v x\\fs20 y\\v0 z}", QStringLiteral("adenz")},
        {"{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\fcharset0 A;}{\\f1\\fcharset178 B;}}\\f0\\af1 "
         "\\'c8\\b\\rtlch\\fs20\\'c8\\qj\\ltrch\\'c8\\par\\ql\\'c8}",
         QStringLiteral("\u00C8\u0628\u00C8\u2029\u00C8")},
    };
    for (const auto &c : cases) {
        const QByteArray bytes(c.rtf);
        const QString text = loadText(bytes);
        EXPECT_EQ(text, loadDocument(bytes)->toRawText()) << c.rtf;
        EXPECT_EQ(text, c.text) << c.rtf << "\n" << text.toStdString();
    }
}

QStringList allFiles()
{
    QStringList files = chapterFiles();
    files += corpusFiles();
    files += regressionFiles();
    if (files.isEmpty())
        files.append(QString()); // keeps the suite instantiated; skipped below
    return files;
}

INSTANTIATE_TEST_SUITE_P(Files, SameSequence, testing::ValuesIn(allFiles()),
                         [](const testing::TestParamInfo<QString> &info) {
                             return info.param.isEmpty() ? std::string("none") : testName(info.param);
                         });

} // namespace
