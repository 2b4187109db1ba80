// loadText() and loadDocument() are two consumers of one reading pass; the
// search finds positions in the first and the view selects them in the
// second, so they must hold the same characters, position for position.
#include "corpus.h"

#include "richtext/positionmap.h"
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
    const QString raw = textOf(*doc);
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
        EXPECT_EQ(text, textOf(*loadDocument(bytes))) << c.rtf;
        EXPECT_EQ(text, c.text) << c.rtf << "\n" << text.toStdString();
    }
}

// \uN and the \uc fallback after it, the way the book writes most of its
// letters: each case is read the same way by both consumers and gives the
// characters a word processor shows, fallbacks of every kind left out and
// the characters that become structure or are replaced treated as such.
TEST(SameSequence, UnicodeAndFallbacks)
{
    const QString yeh(QChar(0x06CC));
    QByteArray longRun("{\\rtf1\\ansi\\ansicpg1256\\uc1 ");
    for (int i = 0; i < 1500; ++i)
        longRun += "\\u1740\\'ed";
    longRun += "x}";
    const struct {
        QByteArray rtf;
        QString text;
    } cases[] = {
        {"{\\rtf1\\ansi\\ansicpg1256\\uc1 \\'c7\\u1740\\'ed\\'e4}", QStringLiteral("\u0627\u06CC\u0646")},
        {"{\\rtf1\\ansi\\uc2 \\u1740\\'ed\\'edx\\u1740?\\'edy}", yeh + u'x' + yeh + u'y'},
        // A broken escape, a text byte, line ends between: each is one fallback.
        {"{\\rtf1\\ansi \\u1740\\'zzb\\u1740?c\\u1740\r\n\\'edd}", yeh + u'b' + yeh + u'c' + yeh + u'd'},
        {"{\\rtf1\\ansi\\uc0\\u1740\\'e9}", yeh + QChar(0xE9)},
        // Any other control word ends the fallback early.
        {"{\\rtf1\\ansi\\uc3\\u1740\\b ab\\u1740\\f0 cd\\u1740 \\par e}",
         yeh + QStringLiteral("ab") + yeh + QStringLiteral("cd") + yeh + QChar(0x2029) + u'e'},
        // \uc belongs to the group.
        {"{\\rtf1\\ansi{\\uc2 \\u1740\\'ed\\'ed}\\u1740\\'edx}", yeh + yeh + u'x'},
        {"{\\rtf1\\ansi a\\v\\u1740\\'ed\\v0 b}", QStringLiteral("ab")},
        // Surrogates pair up or are replaced; structure and frame markers.
        {"{\\rtf1\\ansi\\u-10179?\\u-8704?a\\u55357?b\\u56832?c}",
         QStringLiteral("\U0001F600a\uFFFDb\uFFFDc")},
        {"{\\rtf1\\ansi a\\u8233?b\\u9?c\\u-560?d\\u99999?e\\u1?f}",
         QStringLiteral("a\u2029b\tc\uFFFDd\uFFFDef")},
        // Cut short inside the fallback.
        {"{\\rtf1\\ansi a\\u1740\\'e", QStringLiteral("a\u06CC")},
        {longRun, QString(1500, QChar(0x06CC)) + u'x'},
    };
    for (const auto &c : cases) {
        const QString text = loadText(c.rtf);
        EXPECT_EQ(text, textOf(*loadDocument(c.rtf))) << c.rtf.left(200).constData();
        EXPECT_EQ(text, c.text) << c.rtf.left(200).constData() << "\n" << text.toStdString();
    }
}

// Word writes the same stretch of look words before every run, and the
// plain-text path takes a stretch it has read before by its bytes: each case
// repeats stretches (long enough to be kept, in a chapter long enough to be
// compared) where taking the bytes for the words would read differently.
TEST(SameSequence, RepeatedLookStretches)
{
    const QByteArray head =
        "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fcharset0 A;}{\\f1\\fcharset178 B;}}";
    const QByteArray stretch =
        "\\ltrch\\fcs0 \\f1\\fs28\\lang1065 \\rtlch\\fcs1 \\af1\\afs28\\alang1065\\insrsid12";
    const struct {
        QByteArray run; // repeated
        QString text;   // of one run
    } cases[] = {
        // The fonts a stretch chooses decide the code page after it.
        {"{" + stretch
             + " \\'c8}{\\ltrch\\fcs0 \\f0\\fs28\\lang1065 \\rtlch\\fcs1 \\af0\\afs28\\alang1065\\insrsid12 \\'c8}",
         QStringLiteral("\u0628\u00C8")},
        // A stretch kept where it ended before a backslash is a prefix of a
        // longer revision id, and of a word with more letters.
        {"{" + stretch + "\\'c8}{" + stretch + "3\\'c8}{" + stretch + "\\b\\'c8}",
         QStringLiteral("\u0628\u0628\u0628")},
        {"{\\ltrch\\fcs0 \\f0\\fs28\\lang1065 \\af1\\afs28\\alang1065\\insrsid12\\rtlch\\'c8}"
         "{\\ltrch\\fcs0 \\f0\\fs28\\lang1065 \\af1\\afs28\\alang1065\\insrsid12\\rtlchx\\'c8}",
         QStringLiteral("\u0628\u00C8")},
        // Kept with the space that ends it: a digit after it is text.
        {"{" + stretch + " 5}{" + stretch + " \\'c8}", QStringLiteral("5\u0628")},
        // The stretch ends a \uc fallback; the next word is read anew.
        {"{\\u1740" + stretch + " ?}{\\u1740" + stretch + "\\v ?}", QStringLiteral("\u06CC?\u06CC")},
    };
    for (const auto &c : cases) {
        QByteArray bytes = head;
        QString expected;
        for (int i = 0; i < 8; ++i) {
            bytes += c.run;
            expected += c.text;
        }
        bytes += "}";
        const QString text = loadText(bytes);
        EXPECT_EQ(text, textOf(*loadDocument(bytes))) << c.run.constData();
        EXPECT_EQ(text, expected) << c.run.constData() << "\n" << text.toStdString();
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
