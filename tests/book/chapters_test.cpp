// The chapters as a word processor reads them: LibreOffice's conversion of a
// sample of chapters must give back the poems and their translations.

#include "booktext.h"
#include "content/persiantext.h"
#include "divan.h"
#include "honest.h"
#include "richtext/find.h"
#include "richtext/rtfload.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUrl>
#include <gtest/gtest.h>

namespace {

QString chapterPath(int n)
{
    return QStringLiteral(HAFEZ_SOURCE_DIR "/resources/chapters/%1.rtf").arg(n);
}

QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

TEST(BookChapters, EveryChapterIsArabicCodePageRtfWithBalancedGroups)
{
    for (int n = 1; n <= 496; ++n) {
        const QByteArray rtf = readAll(chapterPath(n));
        ASSERT_TRUE(rtf.startsWith("{\\rtf1")) << "chapter " << n;
        EXPECT_TRUE(rtf.contains("\\ansicpg1256") && rtf.contains("\\fcharset178")
                    && rtf.contains("\\rtlpar"))
            << "chapter " << n;
        EXPECT_TRUE(rtf.contains("\\fldinst")) << "chapter " << n;
        int depth = 0, minDepth = 1;
        for (qsizetype i = 0; i < rtf.size(); ++i) {
            if (rtf[i] == '\\')
                ++i; // an escaped brace or the first letter of a control word
            else if (rtf[i] == '{')
                ++depth;
            else if (rtf[i] == '}' && --depth == 0 && i + 3 != rtf.size())
                minDepth = 0; // the document group closed before the end ("}\r\n")
        }
        EXPECT_EQ(depth, 0) << "chapter " << n;
        EXPECT_EQ(minDepth, 1) << "chapter " << n;
        // Printed, a chapter starts a job of its own: a page break in it
        // would only leave a heading alone on the first page. What keeps the
        // poem's lines together is asked of the page instead (the title kept
        // with the next paragraph); a couplet is a borderless right-to-left
        // row of two cells, which is never split.
        EXPECT_FALSE(rtf.contains("\\page ")) << "chapter " << n;
        EXPECT_TRUE(rtf.contains("\\keepn\\widctlpar")) << "chapter " << n;
        if (n < 496) {
            EXPECT_TRUE(rtf.contains("\\trowd\\rtlrow")) << "chapter " << n;
            EXPECT_FALSE(rtf.contains("\\clbrdr")) << "chapter " << n;
            EXPECT_EQ(rtf.count("\\cell "), 2 * rtf.count("\\row ")) << "chapter " << n;
        }
    }
}

// The Divan spells with the Farsi yeh, which code page 1256 lacks: the chapters
// carry it as \u1740 with the Arabic yeh byte as fallback, so the reader shows
// and copies the Farsi letter while a reader without Unicode still gets a yeh.
TEST(BookChapters, FarsiYehIsStoredAsUnicodeWithTheCodePageYehAsFallback)
{
    const QString tsv = booktest::divanPath();
    if (tsv.isEmpty())
        GTEST_SKIP() << "no shared book material";
    const QList<book::Poem> poems = book::readDivan(tsv);
    ASSERT_EQ(poems.size(), 495);
    const QChar farsiYeh(0x06CC), arabicYeh(0x064A);
    for (const book::Poem &poem : poems) {
        const QByteArray rtf = readAll(chapterPath(poem.number));
        // The Divan has no Arabic yeh, so every yeh byte is a fallback.
        const qsizetype yehBytes = rtf.count("\\'ed");
        EXPECT_GT(yehBytes, 0) << "chapter " << poem.number;
        EXPECT_EQ(rtf.count("\\u1740\\'ed"), yehBytes) << "chapter " << poem.number;

        const QString text = richtext::loadText(rtf);
        EXPECT_FALSE(text.contains(arabicYeh)) << "chapter " << poem.number;
        for (const book::Couplet &c : poem.couplets) {
            for (const QString &h : {c.fa1, c.fa2}) {
                if (!h.contains(farsiYeh))
                    continue;
                // The hemistich as the TSV spells it, letter for letter.
                EXPECT_TRUE(text.contains(h))
                    << "chapter " << poem.number << " couplet " << c.number << ": " << h.toStdString();
            }
        }
    }
}

// Converts the chapters with a private LibreOffice profile; returns the
// output files by chapter, empty on failure.
QStringList convert(const QList<int> &chapters, const QString &filter, const QString &suffix,
                    QTemporaryDir &dir)
{
    QStringList args{QStringLiteral("-env:UserInstallation=")
                         + QUrl::fromLocalFile(dir.filePath("profile")).toString(),
                     QStringLiteral("--headless"),
                     QStringLiteral("--convert-to"),
                     filter,
                     QStringLiteral("--outdir"),
                     dir.path()};
    for (int n : chapters)
        args << chapterPath(n);
    QProcess soffice;
    soffice.start(QStringLiteral("soffice"), args);
    if (!soffice.waitForFinished(180000) || soffice.exitCode() != 0)
        return {};
    QStringList out;
    for (int n : chapters)
        out << dir.filePath(QStringLiteral("%1.%2").arg(n).arg(suffix));
    return out;
}

// The visible text of LibreOffice's HTML export, where the footnote bodies are
// (its plain-text export leaves them out).
QString htmlText(const QByteArray &html)
{
    QString s = QString::fromUtf8(html);
    static const QRegularExpression head(QStringLiteral("<head>.*</head>"),
                                         QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression block(QStringLiteral("<(br|/?p|/?div)[ />][^>]*>|<(br|/?p|/?div)>"));
    static const QRegularExpression tag(QStringLiteral("<[^>]*>"));
    static const QRegularExpression numeric(QStringLiteral("&#(x?)([0-9a-fA-F]+);"));
    s.remove(head).replace(block, QStringLiteral(" ")).remove(tag);
    QString out;
    qsizetype last = 0;
    for (auto it = numeric.globalMatch(s); it.hasNext();) {
        const auto m = it.next();
        out += QStringView(s).mid(last, m.capturedStart() - last);
        out += QChar(char16_t(m.captured(2).toUInt(nullptr, m.captured(1).isEmpty() ? 10 : 16)));
        last = m.capturedEnd();
    }
    out += QStringView(s).mid(last);
    out.replace(QStringLiteral("&quot;"), QStringLiteral("\""))
        .replace(QStringLiteral("&lt;"), QStringLiteral("<"))
        .replace(QStringLiteral("&gt;"), QStringLiteral(">"))
        .replace(QStringLiteral("&nbsp;"), QStringLiteral(" "))
        .replace(QStringLiteral("&amp;"), QStringLiteral("&"));
    return out;
}

TEST(BookChapters, LibreOfficeReadsBackPoemsAndTranslations)
{
    if (QStandardPaths::findExecutable(QStringLiteral("soffice")).isEmpty())
        HAFEZ_SKIP_OR_FAIL_IN_CI("soffice is not on PATH (libreoffice-writer-nogui)");
    const QString tsv = booktest::divanPath();
    if (tsv.isEmpty())
        GTEST_SKIP() << "no shared book material";
    const QList<book::Poem> poems = book::readDivan(tsv);

    // First of a section (heading), hamza above, Persian inside an
    // English note, the longest poem, the last poem.
    const QList<int> sample{1, 8, 244, 329, 495};
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QStringList texts =
        convert(sample, QStringLiteral("txt:Text (encoded):UTF8"), QStringLiteral("txt"), dir);
    const QStringList htmls = convert(sample, QStringLiteral("html"), QStringLiteral("html"), dir);
    ASSERT_EQ(texts.size(), sample.size()) << "soffice failed";
    ASSERT_EQ(htmls.size(), sample.size()) << "soffice failed";

    for (int i = 0; i < sample.size(); ++i) {
        const book::Poem &poem = poems[sample[i] - 1];
        const QString text = booktest::normalised(QString::fromUtf8(readAll(texts[i])));
        const QString notes = booktest::normalised(htmlText(readAll(htmls[i])));
        ASSERT_FALSE(text.isEmpty()) << "chapter " << poem.number;
        // The heading numbers the poem in Persian digits.
        EXPECT_TRUE(
            text.contains(QStringLiteral("غزل ") + content::persianDigits(QString::number(poem.number))))
            << "chapter " << poem.number;
        for (const book::Couplet &c : poem.couplets) {
            for (const QString &h : {c.fa1, c.fa2})
                EXPECT_TRUE(text.contains(booktest::normalised(h)))
                    << "chapter " << poem.number << " couplet " << c.number << ": " << h.toStdString();
            for (const QString &e : {c.en1, c.en2})
                EXPECT_TRUE(notes.contains(booktest::normalised(e)))
                    << "chapter " << poem.number << " note " << c.number << ": " << e.toStdString();
        }
    }
}

} // namespace

// What the whole-book search finds in the Divan, counted over the chapters'
// text as the search reads it. A word at the end of a couplet is followed by
// its note's mark ("...و در دل2"): the mark ends the word, so " مست " finds
// all 72 the poems hold and " کجا " all 58 (68 and 50 while marks counted as
// letters). Latin letters ignore case: "saki" finds every "Saki" of the
// translations. The counts hold whatever shape the couplets are written in.
TEST(BookChapters, SearchCountsOfTheDivan)
{
    if (!QFile::exists(chapterPath(1)))
        GTEST_SKIP() << "no chapters";
    const struct {
        QString what;
        int hits;
    } cases[] = {
        {QStringLiteral(" مست "), 72}, {QStringLiteral(" کجا "), 58}, {QStringLiteral("مست"), 174},
        {QStringLiteral("کجا"), 102},  {QStringLiteral("saki"), 136}, {QStringLiteral("SAKI"), 136},
        {QStringLiteral(" دل "), 562}, {QStringLiteral("می زند"), 9}, {QStringLiteral(" حافظ "), 458},
    };
    std::vector<QString> texts;
    for (int n = 1; QFile::exists(chapterPath(n)); ++n)
        texts.push_back(richtext::loadText(readAll(chapterPath(n))));
    ASSERT_EQ(texts.size(), 496u);
    for (const auto &c : cases) {
        const richtext::FindPattern pattern(c.what);
        int hits = 0;
        for (const QString &t : texts)
            for (auto m = pattern.find(t, 0, int(t.size())); m.found();
                 m = pattern.find(t, m.end(), int(t.size()) - m.end()))
                ++hits;
        EXPECT_EQ(hits, c.hits) << c.what.toStdString();
    }
}
