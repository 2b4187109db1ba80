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
            out += c.unicode() < 0x20 || c.unicode() >= 0x2028 ? QStringLiteral("<%1>").arg(c.unicode(), 4, 16, QChar(u'0')) : QString(c);
        return out.toStdString();
    };
    return "at " + std::to_string(i) + " of " + std::to_string(a.size()) + "/" + std::to_string(b.size()) + "\n text: "
        + show(a) + "\n  doc: " + show(b);
}

class SameSequence : public testing::TestWithParam<QString>
{
};

TEST_P(SameSequence, TextEqualsDocument)
{
    const QByteArray bytes = readFile(GetParam());
    const QString text = loadText(bytes);
    const auto doc = loadDocument(bytes);
    const QString raw = doc->toRawText();
    ASSERT_EQ(text.size() + 1, doc->characterCount());
    ASSERT_TRUE(text == raw) << firstDifference(text, raw);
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
