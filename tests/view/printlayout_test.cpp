// Page layout on a PDF printer, without a spooler: what ends up on which page,
// and where.

#include "pdfcheck.h"
#include "picturertf.h"
#include "print/print.h"
#include "printbook.h"
#include "richtext/printlayout.h"
#include "richtext/richedit.h"
#include "richtext/rtfdocument.h"
#include "richtext/textscale.h"

#include <QAbstractTextDocumentLayout>
#include <QFile>
#include <QPageSize>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>
#include <QTextTable>
#include <gtest/gtest.h>

using namespace printtest;

namespace {

const QRect kRect = print::kPageRect;

struct PaperCase {
    const char *name;
    int dpi;
    QPageSize::PageSizeId paper;
    double marginMm;
};

class PdfPrinter {
public:
    explicit PdfPrinter(const PaperCase &c) : m_printer(QPrinter::HighResolution)
    {
        m_printer.setOutputFormat(QPrinter::PdfFormat);
        m_printer.setOutputFileName(m_dir.filePath(QStringLiteral("out.pdf")));
        m_printer.setResolution(c.dpi);
        m_printer.setPageSize(QPageSize(c.paper));
        m_printer.setPageMargins(QMarginsF(c.marginMm, c.marginMm, c.marginMm, c.marginMm),
                                 QPageLayout::Millimeter);
        m_printer.setFullPage(false);
    }
    QPrinter &printer() { return m_printer; }
    QString file() const { return m_dir.filePath(QStringLiteral("out.pdf")); }
    // The paintable area in points, origin at the paper's corner.
    QRectF paintablePt() { return m_printer.pageLayout().paintRect(QPageLayout::Point); }
    // A rectangle in printer pixels (painter coordinates) in points on the page.
    QRectF toPagePt(const QRect &px)
    {
        const double k = 72.0 / m_printer.resolution();
        const QPointF origin = paintablePt().topLeft();
        return QRectF(origin + QPointF(px.left() * k, px.top() * k), QSizeF(px.width() * k, px.height() * k));
    }

private:
    QTemporaryDir m_dir;
    QPrinter m_printer;
};

std::unique_ptr<QTextDocument> numberedDocument(int lines)
{
    auto doc = std::make_unique<QTextDocument>();
    QStringList text;
    for (int i = 1; i <= lines; ++i)
        text.append(
            QStringLiteral("L%1 a rose without a thorn in the garden of verse").arg(i, 4, 10, QChar(u'0')));
    doc->setPlainText(text.join(u'\n'));
    QFont font(QStringLiteral("DejaVu Serif"));
    font.setPointSize(12);
    doc->setDefaultFont(font);
    return doc;
}

bool inside(const QRectF &outer, const QRectF &inner, double slackPt)
{
    return outer.adjusted(-slackPt, -slackPt, slackPt, slackPt).contains(inner);
}

// Line labels that can be seen: the layout also writes the line just above a
// page's top edge into the page, clipped away, so text outside the page's
// rectangle is in the PDF but not on the paper.
QStringList visibleLineLabels(const std::vector<PdfPage> &pages, const QRectF &area)
{
    static const QRegularExpression label(QStringLiteral("^L\\d{4}$"));
    QStringList labels;
    for (const PdfPage &page : pages)
        for (const PdfWord &w : page.words)
            if (label.match(w.text).hasMatch() && inside(area, w.box, 2.0))
                labels.append(w.text);
    return labels;
}

void skipWithoutPdfTools()
{
    if (!havePdfTools())
        GTEST_SKIP() << "pdftotext (poppler-utils) not installed";
}

class Layout : public ::testing::TestWithParam<PaperCase> {
protected:
    void SetUp() override { skipWithoutPdfTools(); }
};

class LayoutEdges : public ::testing::Test {
protected:
    void SetUp() override { skipWithoutPdfTools(); }
};

} // namespace

// Every line printed once, in order, over as many pages as it takes, within
// the page rectangle (pulled in to the paper where it runs past).
TEST_P(Layout, EveryLineOnceInOrderWithinTheRectangle)
{
    const PaperCase c = GetParam();
    PdfPrinter pdf(c);
    auto doc = numberedDocument(400);
    ASSERT_EQ(richtext::printDocument(*doc, pdf.printer(), kRect, QStringLiteral("print")),
              richtext::PrintResult::Printed);

    const auto pages = readPdf(pdf.file());
    ASSERT_GT(pages.size(), 1u) << c.name;
    const QRect paperPx(0, 0, pdf.printer().width(), pdf.printer().height());
    const QRectF area = pdf.toPagePt(richtext::fitToPaper(kRect, paperPx));
    ASSERT_TRUE(inside(QRectF(QPointF(0, 0), pages.front().size), area, 0.5)) << c.name;

    QStringList expected;
    for (int i = 1; i <= 400; ++i)
        expected.append(QStringLiteral("L%1").arg(i, 4, 10, QChar(u'0')));
    EXPECT_EQ(visibleLineLabels(pages, area), expected) << c.name;
}

INSTANTIATE_TEST_SUITE_P(Papers, Layout,
                         ::testing::Values(PaperCase{"A4_600dpi_fits", 600, QPageSize::A4, 5},
                                           PaperCase{"Letter_600dpi_fits", 600, QPageSize::Letter, 3},
                                           PaperCase{"A4_300dpi_runs_past_the_paper", 300, QPageSize::A4, 5},
                                           PaperCase{"A5_600dpi_runs_past_the_paper", 600, QPageSize::A5, 0},
                                           PaperCase{"A4_1200dpi_small_on_the_page", 1200, QPageSize::A4, 5}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(LayoutEdges, EmptyDocumentGivesOneEmptyPage)
{
    PdfPrinter pdf({"A4", 600, QPageSize::A4, 5});
    QTextDocument doc;
    ASSERT_EQ(richtext::printDocument(doc, pdf.printer(), kRect, QStringLiteral("print")),
              richtext::PrintResult::Printed);
    const auto pages = readPdf(pdf.file());
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_TRUE(pages[0].words.empty());
}

// A word longer than a line is broken, not cut off at the rectangle's edge.
TEST_F(LayoutEdges, WordLongerThanALineIsPrintedWhole)
{
    PdfPrinter pdf({"A4", 600, QPageSize::A4, 5});
    QString word;
    for (int i = 0; i < 60; ++i)
        word += QStringLiteral("abcdefghij");
    QTextDocument doc;
    doc.setPlainText(QStringLiteral("before ") + word + QStringLiteral(" after"));
    ASSERT_EQ(richtext::printDocument(doc, pdf.printer(), kRect, QStringLiteral("print")),
              richtext::PrintResult::Printed);
    QString printed = allText(readPdf(pdf.file()));
    printed.remove(QRegularExpression(QStringLiteral("\\s")));
    EXPECT_TRUE(printed.contains(word)) << printed.left(200).toStdString();
    EXPECT_TRUE(printed.startsWith(QStringLiteral("before")));
    EXPECT_TRUE(printed.endsWith(QStringLiteral("after")));
}

// A picture prints at the size the file gives it, whatever its own pixels or
// the text size on screen:
// 1440 x 720 twips is one inch by half an inch, which the PDF records as the
// image's pixels over its resolution on the page.
TEST_F(LayoutEdges, PicturePrintsAtItsSize)
{
    if (QStandardPaths::findExecutable(QStringLiteral("pdfimages")).isEmpty())
        GTEST_SKIP() << "no pdfimages (poppler-utils)";
    const QByteArray png = richtext::test::encodedPicture("PNG", {90, 30}, Qt::blue);
    richtext::RichEdit view;
    view.loadFromBytes("{\\rtf1\\ansi before\\par{\\pict\\pngblip\\picwgoal1440\\pichgoal720 "
                       + richtext::test::rtfHex(png) + "}\\par after}");
    // Enlarged on screen, it prints at the file's size all the same.
    view.setTextScale(2);
    PdfPrinter pdf({"A4", 600, QPageSize::A4, 5});
    ASSERT_EQ(
        richtext::printDocument(*view.formattedDocument(), pdf.printer(), kRect, QStringLiteral("print")),
        richtext::PrintResult::Printed);
    QProcess list;
    list.start(QStringLiteral("pdfimages"), {QStringLiteral("-list"), pdf.file()});
    ASSERT_TRUE(list.waitForFinished(60000));
    // page num type width height color comp bpc enc interp object ID x-ppi y-ppi size ratio
    const QStringList lines =
        QString::fromUtf8(list.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 3) << lines.join(u'\n').toStdString(); // two heading lines and the picture
    const QStringList f = lines[2].split(u' ', Qt::SkipEmptyParts);
    ASSERT_GE(f.size(), 14);
    EXPECT_EQ(f[3].toInt(), 90);
    EXPECT_EQ(f[4].toInt(), 30);
    EXPECT_NEAR(f[3].toDouble() / f[12].toDouble(), 1.0, 0.01);
    EXPECT_NEAR(f[4].toDouble() / f[13].toDouble(), 0.5, 0.01);
    EXPECT_EQ(allText(readPdf(pdf.file())), QStringLiteral("before after"));
}

// A table whose rows give its column edges prints as wide as the file says
// (8892 twips, 592.8 pixels at 96 dpi), whatever the text size on screen,
// and its columns share that width as the file divides it.
TEST_F(LayoutEdges, TablePrintsAtTheWidthItsRowsGive)
{
    const QByteArray row = "\\trowd\\rtlrow\\trgaph108\\trleft-108\\trbrdrt\\brdrs\\brdrw10 "
                           "\\clbrdrt\\brdrs\\brdrw10 \\cellx1392\\clbrdrt\\brdrs\\brdrw10 \\cellx5892"
                           "\\clbrdrt\\brdrs\\brdrw10 \\cellx8892";
    richtext::RichEdit view;
    view.loadFromBytes("{\\rtf1\\ansi " + row + "\\pard\\rtlpar\\intbl one\\cell two\\cell three\\cell{" + row
                       + "\\row}\\pard after\\par}");
    view.setTextScale(2);
    PdfPrinter pdf({"A4", 600, QPageSize::A4, 5});
    const auto copy = richtext::layoutForPrinting(*view.formattedDocument(), pdf.printer(), kRect.size());
    QTextTable *table = qobject_cast<QTextTable *>(copy->rootFrame()->childFrames().value(0));
    ASSERT_TRUE(table);
    EXPECT_EQ(table->format().width(), QTextLength(QTextLength::FixedLength, 592.8));
    // Laid out from the right: the last of the file's columns first.
    const QList<QTextLength> columns = table->format().columnWidthConstraints();
    ASSERT_EQ(columns.size(), 3);
    EXPECT_NEAR(columns[0].rawValue(), 3000 * 100.0 / 8892, 0.01);
    EXPECT_NEAR(columns[1].rawValue(), 4500 * 100.0 / 8892, 0.01);
    EXPECT_NEAR(columns[2].rawValue(), 1392 * 100.0 / 8892, 0.01);
}

// Right-to-left Persian text: every word printed, and the lines end at the
// rectangle's right edge, not past it.
TEST_F(LayoutEdges, PersianChapterPrintsEveryWordWithinTheRectangle)
{
    const QByteArray rtf = corpusFile(QStringLiteral("gen-lo-fa-basic.rtf"));
    if (rtf.isEmpty())
        GTEST_SKIP() << "RTF corpus not found";
    richtext::RichEdit view;
    view.loadFromBytes(rtf);
    PdfPrinter pdf({"A4", 600, QPageSize::A4, 5});
    ASSERT_EQ(
        richtext::printDocument(*view.formattedDocument(), pdf.printer(), kRect, QStringLiteral("print")),
        richtext::PrintResult::Printed);
    const auto pages = readPdf(pdf.file());
    ASSERT_FALSE(pages.empty());
    QStringList missing;
    EXPECT_TRUE(printedAllWords(view.text(), allText(pages), &missing))
        << "missing: " << missing.join(u' ').toStdString()
        << "\nprinted: " << allText(pages).left(400).toStdString();
    const QRectF area = pdf.toPagePt(kRect);
    for (const PdfPage &page : pages)
        for (const PdfWord &w : page.words)
            ASSERT_TRUE(inside(area, w.box, 2.0)) << w.text.toStdString();
}

// Printing lays out a copy: the document shown on screen keeps its page size,
// paint device, margin and content.
TEST(LayoutCopy, OnScreenDocumentIsLeftAsItWas)
{
    PdfPrinter pdf({"A4", 600, QPageSize::A4, 5});
    auto doc = numberedDocument(100);
    doc->setTextWidth(500);
    const QSizeF pageSize = doc->pageSize();
    const double margin = doc->documentMargin();
    const int revision = doc->revision();
    QPaintDevice *device = doc->documentLayout()->paintDevice();
    const QString text = doc->toPlainText();

    ASSERT_EQ(richtext::printDocument(*doc, pdf.printer(), kRect, QStringLiteral("print")),
              richtext::PrintResult::Printed);
    EXPECT_EQ(doc->pageSize(), pageSize);
    EXPECT_EQ(doc->documentMargin(), margin);
    EXPECT_EQ(doc->revision(), revision);
    EXPECT_EQ(doc->documentLayout()->paintDevice(), device);
    EXPECT_EQ(doc->toPlainText(), text);
}

// Text enlarged on screen prints at the book's own sizes: the same pages.
TEST_F(LayoutEdges, TextEnlargedOnScreenPrintsAtTheBooksSizes)
{
    std::vector<PdfPage> pages[2];
    for (const double scale : {1.0, 2.5}) {
        PdfPrinter pdf({"A4", 600, QPageSize::A4, 5});
        auto doc = numberedDocument(120);
        QTextCursor all(doc.get());
        all.select(QTextCursor::Document);
        QTextCharFormat sized;
        sized.setFontPointSize(11);
        all.mergeCharFormat(sized);
        richtext::scaleText(*doc, scale);
        ASSERT_EQ(richtext::printDocument(*doc, pdf.printer(), kRect, QStringLiteral("print")),
                  richtext::PrintResult::Printed);
        pages[scale == 1.0 ? 0 : 1] = readPdf(pdf.file());
    }
    ASSERT_GT(pages[0].size(), 1u);
    ASSERT_EQ(pages[1].size(), pages[0].size());
    for (size_t p = 0; p < pages[0].size(); ++p)
        EXPECT_EQ(pages[1][p].text(), pages[0][p].text()) << "page " << p + 1;
}

TEST_F(LayoutEdges, BetweenPagesRunsOncePerPage)
{
    PdfPrinter pdf({"A4", 600, QPageSize::A4, 5});
    auto doc = numberedDocument(200);
    int calls = 0;
    ASSERT_EQ(richtext::printDocument(*doc, pdf.printer(), kRect, QStringLiteral("print"), [&] { ++calls; }),
              richtext::PrintResult::Printed);
    EXPECT_EQ(size_t(calls), readPdf(pdf.file()).size());
}

TEST(CentredOnPaper, Cases)
{
    const QSize size(4200, 6300);
    struct Case {
        const char *name;
        QRect paper, expected;
    } cases[] = {
        {"A4 sheet at 600 dpi, painting from its corner", QRect(0, 0, 4961, 7016),
         QRect(380, 358, 4200, 6300)},
        {"the same sheet seen from a paintable area 0.25 in in", QRect(-150, -150, 4961, 7016),
         QRect(230, 208, 4200, 6300)},
        {"exactly the size: no margin", QRect(0, 0, 4200, 6300), QRect(0, 0, 4200, 6300)},
        {"smaller sheet: overhangs both sides alike", QRect(0, 0, 4000, 6000), QRect(-100, -150, 4200, 6300)},
    };
    for (const Case &c : cases)
        EXPECT_EQ(richtext::centredOnPaper(size, c.paper), c.expected) << c.name;
}

TEST(FitToPaper, Cases)
{
    const QRect paper(0, 0, 4800, 6800);
    struct Case {
        const char *name;
        QRect rect, expected;
    } cases[] = {
        {"fits: kept as given", QRect(100, 100, 4200, 6300), QRect(100, 100, 4200, 6300)},
        {"too wide: right margin mirrors the left", QRect(100, 100, 6000, 6300), QRect(100, 100, 4600, 6300)},
        {"too tall: bottom margin mirrors the top", QRect(100, 200, 4200, 9000), QRect(100, 200, 4200, 6400)},
        {"larger both ways", QRect(100, 100, 9999, 9999), QRect(100, 100, 4600, 6600)},
        {"starts past the paper: paper's edge", QRect(5000, 7000, 100, 100), QRect(0, 0, 4800, 6800)},
        {"starts before the paper: paper's edge", QRect(-50, -50, 1000, 1000), QRect(0, 0, 950, 950)},
        {"margin leaves nothing: to the paper's edge", QRect(3000, 100, 4200, 6300),
         QRect(3000, 100, 1800, 6300)},
    };
    for (const Case &c : cases)
        EXPECT_EQ(richtext::fitToPaper(c.rect, paper), c.expected) << c.name;
}

// A chapter set like the book's poems: where it asks for it, no couplet is
// split over two pages and no heading is left at the foot of a page without
// its title and first couplet. The same chapter without the marks shows that
// the fixture does meet both page ends.
TEST_F(LayoutEdges, CoupletsAndHeadingsKeptWhereTheChapterAsks)
{
    for (const bool tableRows : {false, true}) {
        SCOPED_TRACE(tableRows ? "couplets as table rows" : "couplets as paragraphs");
        size_t unmarkedPages = 0;
        for (const bool marked : {false, true}) {
            SCOPED_TRACE(marked ? "marked" : "unmarked");
            richtext::RichEdit view;
            view.loadFromBytes(keptChapter(marked, 40, tableRows));
            PdfPrinter pdf({"A4", 600, QPageSize::A4, 5});
            ASSERT_EQ(richtext::printDocument(*view.formattedDocument(), pdf.printer(), kRect,
                                              QStringLiteral("print")),
                      richtext::PrintResult::Printed);
            const auto pages = readPdf(pdf.file());
            const KeepCheck check = checkKeeps(view.text(), pages, pdf.toPagePt(kRect));
            EXPECT_EQ(check.missing, QStringList());
            if (!marked) {
                unmarkedPages = pages.size();
                EXPECT_FALSE(check.splitCouplets.isEmpty());
                EXPECT_FALSE(check.strandedHeadings.isEmpty());
                continue;
            }
            EXPECT_EQ(check.splitCouplets, QStringList());
            EXPECT_EQ(check.strandedHeadings, QStringList());
            // Moving a run costs at most the part of a page it leaves empty.
            EXPECT_LE(pages.size(), unmarkedPages + unmarkedPages / 4 + 1);
        }
    }
}

// What asks to be kept together but is taller than a page still breaks, on as
// many pages as the same text unmarked: every line printed once, in order.
TEST_F(LayoutEdges, KeptRunTallerThanAPageStillBreaks)
{
    const auto lines = [](const QByteArray &marks, bool onePara) {
        QByteArray rtf =
            "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Liberation Serif;}}\\f0\\fs24\n\\pard" + marks + " ";
        for (int i = 1; i <= 150; ++i)
            rtf += QStringLiteral("L%1 a line that is part of a long run%2\n")
                       .arg(i, 4, 10, QChar(u'0'))
                       .arg(onePara ? QStringLiteral("\\line") : QStringLiteral("\\par"))
                       .toLatin1();
        return rtf + "}";
    };
    struct Case {
        const char *name;
        QByteArray marked, unmarked;
    } cases[] = {
        {"one paragraph kept together", lines("\\keep", true), lines("", true)},
        {"a chain of paragraphs each kept with the next", lines("\\keepn", false), lines("", false)},
        {"both", lines("\\keep\\keepn", false), lines("", false)},
    };
    QStringList expected;
    for (int i = 1; i <= 150; ++i)
        expected.append(QStringLiteral("L%1").arg(i, 4, 10, QChar(u'0')));
    for (const Case &c : cases) {
        std::vector<PdfPage> printed[2];
        for (int k = 0; k < 2; ++k) {
            richtext::RichEdit view;
            view.loadFromBytes(k == 0 ? c.marked : c.unmarked);
            PdfPrinter pdf({"A4", 600, QPageSize::A4, 5});
            ASSERT_EQ(richtext::printDocument(*view.formattedDocument(), pdf.printer(), kRect,
                                              QStringLiteral("print")),
                      richtext::PrintResult::Printed);
            printed[k] = readPdf(pdf.file());
            const QRectF area = pdf.toPagePt(kRect);
            EXPECT_EQ(visibleLineLabels(printed[k], area), expected) << c.name;
        }
        EXPECT_GT(printed[0].size(), 2u) << c.name;
        EXPECT_EQ(printed[0].size(), printed[1].size()) << c.name;
    }
}

// Every chapter of the book, laid out for an A4 page: no couplet split over
// two pages, no heading or title left on a page without the paragraph after
// it. Read from the layout itself, as Persian letters do not come back out of
// a PDF whole.
TEST(DivanPages, NoCoupletSplitAndNoHeadingAloneInAnyChapter)
{
    const QString dir = QStringLiteral(HAFEZ_SOURCE_DIR "/resources/chapters/");
    if (!QFile::exists(dir + QStringLiteral("1.rtf")))
        GTEST_SKIP() << "no chapters in " << dir.toStdString();
    PdfPrinter pdf({"A4", 600, QPageSize::A4, 5});
    QStringList broken;
    int chapters = 0, longerThanAPage = 0, keptRuns = 0;
    for (int n = 1;; ++n) {
        QFile file(dir + QStringLiteral("%1.rtf").arg(n));
        if (!file.open(QIODevice::ReadOnly))
            break;
        ++chapters;
        richtext::RichEdit view;
        view.loadFromBytes(file.readAll());
        // Pages a third of the book's height: with couplets side by side
        // most poems fit one page, and the rules are to meet page ends at
        // every height.
        const auto copy = richtext::layoutForPrinting(*view.formattedDocument(), pdf.printer(),
                                                      QSize(kRect.width(), kRect.height() / 3));
        const qreal pageHeight = copy->pageSize().height();
        longerThanAPage += copy->pageCount() > 1;
        const auto page = [&](const QTextBlock &b, int line, qreal at) {
            const QTextLine l = b.layout()->lineAt(line);
            return int((b.layout()->position().y() + l.y() + at * l.height()) / pageHeight);
        };
        const auto last = [](const QTextBlock &b) { return b.layout()->lineCount() - 1; };
        const auto tablePage = [&](QTextTable *t, qreal at) {
            const QRectF r = copy->documentLayout()->frameBoundingRect(t);
            return int((r.top() + at * r.height()) / pageHeight);
        };
        // The flow: paragraphs, and couplets (tables).
        for (auto it = copy->rootFrame()->begin(); !it.atEnd(); ++it) {
            if (auto *table = qobject_cast<QTextTable *>(it.currentFrame())) {
                if (!table->format().boolProperty(richtext::CoupletProperty))
                    continue;
                ++keptRuns;
                if (tablePage(table, 0) != tablePage(table, 0.99))
                    broken << QStringLiteral("chapter %1: split couplet at %2")
                                  .arg(n)
                                  .arg(table->firstPosition());
                continue;
            }
            const QTextBlock b = it.currentBlock();
            const QTextBlockFormat f = b.blockFormat();
            if (f.boolProperty(richtext::KeepLinesTogether)) {
                ++keptRuns;
                if (page(b, 0, 0) != page(b, last(b), 0.99))
                    broken << QStringLiteral("chapter %1: split \"%2\"").arg(n).arg(b.text().left(30));
            }
            if (!f.boolProperty(richtext::KeepWithNext))
                continue;
            auto next = it;
            ++next;
            if (next.atEnd())
                continue;
            auto *nextTable = qobject_cast<QTextTable *>(next.currentFrame());
            const int nextPage = nextTable ? tablePage(nextTable, 0.99) : page(next.currentBlock(), 0, 0.99);
            if (page(b, last(b), 0.99) != nextPage)
                broken << QStringLiteral("chapter %1: alone \"%2\"").arg(n).arg(b.text().left(30));
        }
    }
    EXPECT_EQ(broken, QStringList());
    std::printf("%d chapters, %d longer than a page, %d couplets kept whole\n", chapters, longerThanAPage,
                keptRuns);
    EXPECT_GT(longerThanAPage, 100);
}
