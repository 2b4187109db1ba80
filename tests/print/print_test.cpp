// Printing a chapter and the whole book on a real spooler: the private cupsd
// of with-cups.sh with its PDF queue as the default printer.

#include "content/failure.h"
#include "content/package.h"
#include "content/staging.h"
#include "cupsjobs.h"
#include "honest.h"
#include "pdfcheck.h"
#include "print/print.h"
#include "printbook.h"
#include "richtext/richedit.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QPrinterInfo>
#include <QTimer>
#include <gtest/gtest.h>

#include <algorithm>
#include <cups/ipp.h>
#include <optional>

using namespace printtest;

namespace {

// The spooler works through a job in well under a second; a whole book's
// worth of jobs gets more time.
int idleTimeout(size_t jobs)
{
    return 60 + int(jobs) * 2;
}

// One job as the user would find it: titled "print" on the sandbox queue,
// finished, its document carrying every word of `expectedText`, and the
// PDF out of the queue with as many pages as the document sent.
int checkJob(const Job &job, const QString &expectedText)
{
    EXPECT_EQ(job.title, QStringLiteral("print"));
    EXPECT_EQ(job.printer, Sandbox::queue());
    EXPECT_EQ(job.state, int(IPP_JSTATE_COMPLETED)) << "job " << job.id;
    const auto sent = readPdf(sentDocument(job.id));
    EXPECT_FALSE(sent.empty()) << "no document kept for job " << job.id;
    QStringList missing;
    // The pages' numbers come on top of the text, in Persian digits for the
    // Divan (its running head is its own title, already in the text).
    const bool persian = std::any_of(expectedText.cbegin(), expectedText.cend(),
                                     [](QChar c) { return c >= u'\u0600' && c <= u'\u06FF'; });
    const QString furniture =
        persian ? QStringLiteral(" \u06F0\u06F1\u06F2\u06F3\u06F4\u06F5\u06F6\u06F7\u06F8\u06F9") : QString();
    EXPECT_TRUE(printedAllWords(expectedText + furniture, allText(sent), &missing))
        << "job " << job.id << " misses " << missing.join(u' ').toStdString();
    const auto printed = readPdf(printedPdf(job.id));
    EXPECT_EQ(printed.size(), sent.size()) << "pages out of the queue for job " << job.id;
    return int(sent.size());
}

QString chapterText(const QByteArray &rtf)
{
    richtext::RichEdit view;
    view.loadFromBytes(rtf);
    return view.text();
}

class Printing : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!Sandbox::present())
            HAFEZ_SKIP_OR_FAIL_IN_CI(Sandbox::absentReason());
        if (!havePdfTools())
            HAFEZ_SKIP_OR_FAIL_IN_CI("pdftotext (poppler-utils) not installed");
        ASSERT_EQ(QPrinterInfo::defaultPrinterName(), Sandbox::queue())
            << "the spooler's default printer is not the sandbox queue: is a PRINTER or lpoptions default set?";
        ASSERT_TRUE(m_scratch.valid());
        // A book that says nothing of itself, whatever an earlier test
        // installed: what its pages carry (Latin page numbers) is then known.
        installBook({});
        ASSERT_TRUE(waitUntilIdle(Sandbox::server(), idleTimeout(0)));
        m_before = lastJobId(Sandbox::server());
    }

    // The jobs this test sent, once the spooler has finished them all.
    std::vector<Job> finishedJobs(size_t expected)
    {
        EXPECT_TRUE(waitUntilIdle(Sandbox::server(), idleTimeout(expected)));
        return jobsAfter(Sandbox::server(), m_before);
    }

    static QString scratchChapter() { return content::ScratchFile(u"5.rtf"); }
    void printWholePackage(const QString &path, const char *name);

    ScratchBase m_scratch;
    int m_before = 0;
};

} // namespace

TEST_F(Printing, ChapterIsOneJobTitledPrint)
{
    const QByteArray rtf = corpusFile(QStringLiteral("gen-lo-fa-notes.rtf"));
    if (rtf.isEmpty())
        GTEST_SKIP() << "RTF corpus not found";
    richtext::RichEdit view;
    view.loadFromBytes(rtf);
    print::PrintRichText(view);
    EXPECT_FALSE(print::printing());

    const auto jobs = finishedJobs(1);
    ASSERT_EQ(jobs.size(), 1u);
    EXPECT_GE(checkJob(jobs[0], view.text()), 1);
}

TEST_F(Printing, ChapterLongerThanAPageSpansPagesOfOneJob)
{
    const QByteArray rtf = numberedChapter(300);
    richtext::RichEdit view;
    view.loadFromBytes(rtf);
    print::PrintRichText(view);

    const auto jobs = finishedJobs(1);
    ASSERT_EQ(jobs.size(), 1u);
    EXPECT_GT(checkJob(jobs[0], view.text()), 2);
}

TEST_F(Printing, EmptyViewGivesOneEmptyPage)
{
    richtext::RichEdit view;
    print::PrintRichText(view);

    const auto jobs = finishedJobs(1);
    ASSERT_EQ(jobs.size(), 1u);
    EXPECT_EQ(checkJob(jobs[0], QString()), 1);
    const auto sent = readPdf(sentDocument(jobs[0].id));
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_TRUE(sent[0].words.empty());
}

// One job per chapter, in chapter order, each with its own chapter's text;
// the scratch chapter file is gone afterwards.
TEST_F(Printing, WholeBookIsOneJobPerChapterInOrder)
{
    const QByteArray persian = corpusFile(QStringLiteral("gen-lo-fa-basic.rtf"));
    const QByteArray notes = corpusFile(QStringLiteral("gen-lo-fa-notes.rtf"));
    if (persian.isEmpty() || notes.isEmpty())
        GTEST_SKIP() << "RTF corpus not found";
    const std::vector<QByteArray> chapters{persian, numberedChapter(150), notes, numberedChapter(3)};
    installBook(chapters);
    content::EnsureScratchFolder();
    richtext::RichEdit printDocument;

    print::PrintBook(printDocument, int(chapters.size()));
    EXPECT_FALSE(QFileInfo::exists(scratchChapter()));

    const auto jobs = finishedJobs(chapters.size());
    ASSERT_EQ(jobs.size(), chapters.size());
    for (size_t i = 0; i < jobs.size(); ++i) {
        SCOPED_TRACE(testing::Message() << "chapter " << i + 1);
        checkJob(jobs[i], chapterText(chapters[i]));
    }
    // Chapter 2 needs more than one page; chapter 4 does not.
    EXPECT_GT(readPdf(sentDocument(jobs[1].id)).size(), 1u);
    EXPECT_EQ(readPdf(sentDocument(jobs[3].id)).size(), 1u);
}

// A chapter that cannot be staged stops the book there: what was sent stays
// sent, and the scratch file is left (empty, as staging a missing chapter
// leaves it).
TEST_F(Printing, MissingChapterStopsTheBook)
{
    installBook({numberedChapter(5), numberedChapter(6)});
    content::EnsureScratchFolder();
    richtext::RichEdit printDocument;

    EXPECT_THROW(print::PrintBook(printDocument, 3), content::ResourceNotFound);
    EXPECT_FALSE(print::printing());
    ASSERT_TRUE(QFileInfo::exists(scratchChapter()));
    EXPECT_EQ(QFileInfo(scratchChapter()).size(), 0);

    const auto jobs = finishedJobs(2);
    ASSERT_EQ(jobs.size(), 2u);
    checkJob(jobs[0], chapterText(numberedChapter(5)));
    checkJob(jobs[1], chapterText(numberedChapter(6)));
}

// A chapter too long to show is too long to print: the book stops there with
// the reason, before any of it is laid out, and no job is sent for it.
TEST_F(Printing, ChapterTooLongToShowStopsTheBook)
{
    const QByteArray line = QByteArray("words of a long chapter ").repeated(4) + "\\par\r\n";
    installBook({numberedChapter(5), "{\\rtf1\\ansi " + line.repeated(richtext::kShowLimit / 96 + 1) + "}"});
    content::EnsureScratchFolder();
    richtext::RichEdit printDocument;

    EXPECT_THROW(print::PrintBook(printDocument, 2), richtext::TooLongToShow);
    EXPECT_FALSE(print::printing());
    EXPECT_FALSE(QFileInfo::exists(scratchChapter()));
    const auto jobs = finishedJobs(1);
    ASSERT_EQ(jobs.size(), 1u);
    checkJob(jobs[0], chapterText(numberedChapter(5)));
}

// While a print runs, window messages are dispatched; a print started from
// one of them is refused before it stages a chapter or touches the document
// it would print, and the running print goes on unchanged.
TEST_F(Printing, SecondPrintWhileOneRunsIsRefused)
{
    installBook({numberedChapter(4), numberedChapter(4)});
    content::EnsureScratchFolder();
    richtext::RichEdit view;
    view.loadFromBytes(numberedChapter(200));
    richtext::RichEdit otherDocument;
    otherDocument.loadFromBytes("{\\rtf1 untouched}");
    const QString otherText = otherDocument.text();

    bool ran = false, printingSeen = false;
    std::optional<QString> chapterError, bookError;
    QTimer::singleShot(0, [&] {
        ran = true;
        printingSeen = print::printing();
        try {
            print::PrintRichText(view);
        } catch (const content::Failure &f) {
            chapterError = f.message();
        }
        try {
            print::PrintBook(otherDocument, 2);
        } catch (const content::Failure &f) {
            bookError = f.message();
        }
    });
    print::PrintRichText(view);

    ASSERT_TRUE(ran) << "no window message was dispatched while printing";
    EXPECT_TRUE(printingSeen);
    EXPECT_EQ(chapterError, print::errors::printingInProgress);
    EXPECT_EQ(bookError, print::errors::printingInProgress);
    EXPECT_EQ(otherDocument.text(), otherText);
    EXPECT_FALSE(QFileInfo::exists(scratchChapter()));
    EXPECT_FALSE(print::printing());

    const auto jobs = finishedJobs(1);
    ASSERT_EQ(jobs.size(), 1u);
    EXPECT_GT(checkJob(jobs[0], view.text()), 2);

    // After the refusal a print goes through again.
    print::PrintBook(otherDocument, 2);
    EXPECT_EQ(finishedJobs(3).size(), 3u);
}

// The same refusal from inside a whole-book print.
TEST_F(Printing, ChapterPrintDuringBookPrintIsRefused)
{
    installBook({numberedChapter(80), numberedChapter(80), numberedChapter(80)});
    content::EnsureScratchFolder();
    richtext::RichEdit printDocument, view;
    view.loadFromBytes(numberedChapter(2));

    int refusals = 0;
    QTimer ticker;
    ticker.setInterval(0);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        try {
            print::PrintRichText(view);
        } catch (const content::Failure &f) {
            if (f.message() == print::errors::printingInProgress)
                ++refusals;
        }
    });
    ticker.start();
    print::PrintBook(printDocument, 3);
    ticker.stop();

    EXPECT_GT(refusals, 0);
    const auto jobs = finishedJobs(3);
    ASSERT_EQ(jobs.size(), 3u);
    for (const Job &job : jobs)
        checkJob(job, chapterText(numberedChapter(80)));
}

// A whole book from a package file, every chapter checked; prints how long
// sending took and how long until the spooler had printed everything.
void Printing::printWholePackage(const QString &path, const char *name)
{
    content::installBookPackage(content::Package::fromPackageFile(path));
    std::vector<QByteArray> chapters;
    content::EnsureScratchFolder();
    const QString file = content::ScratchFile(u"expected.rtf");
    for (int n = 1; content::bookPackage().find(QStringLiteral("trial%1").arg(n), u"rtf"); ++n) {
        content::StageChapterTo(n, file).keep();
        QFile staged(file);
        ASSERT_TRUE(staged.open(QIODevice::ReadOnly));
        chapters.push_back(staged.readAll());
    }
    ASSERT_FALSE(chapters.empty());
    richtext::RichEdit printDocument;

    QElapsedTimer clock;
    clock.start();
    print::PrintBook(printDocument, int(chapters.size()));
    const qint64 sentMs = clock.elapsed();
    const auto jobs = finishedJobs(chapters.size());
    std::printf("%s: %zu chapters sent in %lld ms, all printed after %lld ms\n", name, chapters.size(),
                static_cast<long long>(sentMs), static_cast<long long>(clock.elapsed()));

    ASSERT_EQ(jobs.size(), chapters.size());
    for (size_t i = 0; i < jobs.size(); ++i) {
        SCOPED_TRACE(testing::Message() << "chapter " << i + 1);
        checkJob(jobs[i], chapterText(chapters[i]));
    }
}

// The large test book (made by the largebook fixture).
TEST_F(Printing, LargeBook)
{
    const QString path = QStringLiteral(HAFEZ_BINARY_DIR "/largebook.pkg");
    if (!QFileInfo::exists(path))
        GTEST_SKIP() << "no " << path.toStdString() << " (ctest fixture largebook)";
    printWholePackage(path, "large book");
}

// The book this program carries.
TEST_F(Printing, Divan)
{
    const QString path = QStringLiteral(HAFEZ_BOOK_PACKAGE);
    if (!QFileInfo::exists(path))
        GTEST_SKIP() << "no " << path.toStdString() << " (built with the program)";
    printWholePackage(path, "Divan");
}

// The printed area sits centred on the sheet the queue prints on: lines set
// flush left and flush right leave the same margin on both sides, and the
// first line starts as far below the sheet's top as the area ends above its
// bottom.
TEST_F(Printing, PrintedAreaSitsCentredOnTheSheet)
{
    QByteArray rtf = "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Liberation Serif;}}\\f0\\fs24\n";
    for (int i = 1; i <= 120; ++i)
        rtf += QStringLiteral("\\pard%1 X%2 a line set flush to one side\\par\n")
                   .arg(i % 2 ? QStringLiteral("\\ql") : QStringLiteral("\\qr"))
                   .arg(i, 4, 10, QChar(u'0'))
                   .toLatin1();
    rtf += "}";
    richtext::RichEdit view;
    view.loadFromBytes(rtf);
    print::PrintRichText(view);

    const auto jobs = finishedJobs(1);
    ASSERT_EQ(jobs.size(), 1u);
    // Measured on the document as sent: the queue's own PDF places the text
    // the same, but re-embeds its fonts with glyph boxes that no longer say
    // where a line's first letter starts.
    const auto pages = readPdf(sentDocument(jobs[0].id));
    ASSERT_GT(pages.size(), 1u);
    ASSERT_EQ(readPdf(printedPdf(jobs[0].id)).front().size, pages.front().size);
    const PdfPage &page = pages.front();
    // The chapter's lines, not the running head and page number around them.
    // (The running head repeats the first line: the upper X0001 is the head.)
    std::vector<QRectF> labels;
    double headBottom = -1;
    for (const PdfWord &w : page.words)
        if (w.text == QStringLiteral("X0001"))
            headBottom = headBottom < 0 ? w.box.bottom() : std::min(headBottom, w.box.bottom());
    for (const PdfWord &w : page.words)
        if (w.text.startsWith(u'X') && !(w.text == QStringLiteral("X0001") && w.box.bottom() == headBottom))
            labels.push_back(w.box);
    QRectF text;
    for (const PdfWord &w : page.words) {
        const bool onALine = std::any_of(labels.begin(), labels.end(), [&w](const QRectF &l) {
            return w.box.top() < l.bottom() && w.box.bottom() > l.top();
        });
        if (onALine)
            text = text.isNull() ? w.box : text.united(w.box);
    }
    // The area is 7 x 10.5 inches (4200 x 6300 printer pixels at 600 dpi).
    const double marginX = (page.size.width() - 504) / 2, marginY = (page.size.height() - 756) / 2;
    const double left = text.left(), right = page.size.width() - text.right();
    const double top = text.top(), bottom = page.size.height() - text.bottom();
    std::printf("sheet %.0f x %.0f pt; margins left %.2f in, right %.2f in, top %.2f in, bottom %.2f in\n",
                page.size.width(), page.size.height(), left / 72, right / 72, top / 72, bottom / 72);
    EXPECT_NEAR(left, marginX, 1.5);
    EXPECT_NEAR(right, marginX, 1.5);
    EXPECT_NEAR(top, marginY, 3.0);
    // The page is full: its last line ends within two lines of the area's foot.
    EXPECT_GE(bottom, marginY - 1.0);
    EXPECT_LE(bottom, marginY + 2 * 14.0);
}

// Every printed page carries its number centred below the text and the
// chapter's heading above it, both outside the text's area.
TEST_F(Printing, PagesCarryTheirNumberAndARunningHead)
{
    richtext::RichEdit view;
    QByteArray rtf =
        "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Liberation Serif;}}\\f0\\fs24\\pard\\qc Heading Words\\par\n";
    for (int i = 1; i <= 200; ++i)
        rtf +=
            QStringLiteral("\\pard L%1 a rose without a thorn\\par\n").arg(i, 4, 10, QChar(u'0')).toLatin1();
    view.loadFromBytes(rtf + "}");
    print::PrintRichText(view);
    const auto jobs = finishedJobs(1);
    ASSERT_EQ(jobs.size(), 1u);
    // Read from the document as sent: the queue's own PDF re-embeds the fonts
    // without a way back to the characters.
    const auto pages = readPdf(sentDocument(jobs[0].id));
    ASSERT_EQ(readPdf(printedPdf(jobs[0].id)).size(), pages.size());
    ASSERT_GT(pages.size(), 2u);
    for (size_t p = 0; p < pages.size(); ++p) {
        SCOPED_TRACE(testing::Message() << "page " << p + 1);
        const PdfPage &page = pages[p];
        double top = 1e9, bottom = -1;
        for (const PdfWord &w : page.words)
            if (w.text.startsWith(u'L') && w.text.size() == 5) {
                top = std::min(top, w.box.top());
                bottom = std::max(bottom, w.box.bottom());
            }
        ASSERT_GT(bottom, top) << page.text().left(300).toStdString();
        const auto below = std::find_if(page.words.begin(), page.words.end(),
                                        [&](const PdfWord &w) { return w.box.top() > bottom; });
        ASSERT_NE(below, page.words.end());
        EXPECT_EQ(below->text, QString::number(p + 1));
        EXPECT_NEAR(below->box.center().x(), page.size.width() / 2, 6);
        // The heading on top, above the first line (on the first page, above
        // the heading's own paragraph too).
        QStringList above;
        for (const PdfWord &w : page.words)
            if (w.box.bottom() < top && (p > 0 || w.box.bottom() < page.words.front().box.bottom() + 1))
                above << w.text;
        EXPECT_TRUE(above.contains(QStringLiteral("Heading")) && above.contains(QStringLiteral("Words")))
            << above.join(u' ').toStdString();
    }
}

// The couplet and heading rules on a real queue: a chapter set the way the
// book sets its poems, printed over many pages, splits no couplet and leaves
// no heading at the foot of a page.
TEST_F(Printing, CoupletsAndHeadingsStayWithTheirPage)
{
    richtext::RichEdit view;
    view.loadFromBytes(keptChapter(true));
    print::PrintRichText(view);

    const auto jobs = finishedJobs(1);
    ASSERT_EQ(jobs.size(), 1u);
    EXPECT_GT(checkJob(jobs[0], view.text()), 10);
    const auto pages = readPdf(sentDocument(jobs[0].id));
    ASSERT_FALSE(pages.empty());
    const QSizeF sheet = pages.front().size;
    const QRectF area((sheet.width() - 504) / 2, (sheet.height() - 756) / 2, 504, 756);
    const KeepCheck check = checkKeeps(view.text(), pages, area);
    EXPECT_EQ(check.missing, QStringList());
    EXPECT_EQ(check.splitCouplets, QStringList());
    EXPECT_EQ(check.strandedHeadings, QStringList());
}

// Two chapters of the book itself. Ghazal 1 opens its section: its heading
// once filled a page of its own before the poem; with its couplets side by
// side, heading, poem and translations share one page. Chapter 329, the
// longest poem, keeps its 25 couplets on the first page and its translations
// take two more.
TEST_F(Printing, DivanChaptersPrintOnAsFewPagesAsTheirCoupletsAllow)
{
    const QString path = QStringLiteral(HAFEZ_BOOK_PACKAGE);
    if (!QFileInfo::exists(path))
        GTEST_SKIP() << "no " << path.toStdString() << " (built with the program)";
    content::installBookPackage(content::Package::fromPackageFile(path));
    content::EnsureScratchFolder();
    const struct {
        int chapter;
        size_t pages;
    } cases[] = {{1, 1}, {329, 3}};
    richtext::RichEdit view;
    for (const auto &c : cases) {
        const content::StagedFile chapter = content::StageChapter(c.chapter);
        view.loadFromFile(chapter.path());
        print::PrintRichText(view);
    }
    const auto jobs = finishedJobs(std::size(cases));
    ASSERT_EQ(jobs.size(), std::size(cases));
    for (size_t i = 0; i < jobs.size(); ++i) {
        const size_t pages = readPdf(printedPdf(jobs[i].id)).size();
        std::printf("chapter %d: %zu pages\n", cases[i].chapter, pages);
        EXPECT_EQ(pages, cases[i].pages) << "chapter " << cases[i].chapter;
    }
}
