#include "picturertf.h"
#include "richtext/bookfont.h"
#include "richtext/couplets.h"
#include "richtext/positionmap.h"
#include "richtext/richedit.h"
#include "richtext/rtfdocument.h"
#include "richtext/rtfformat.h"
#include "richtext/rtfload.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QFile>
#include <QImage>
#include <QMenu>
#include <QMimeData>
#include <QRegularExpression>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextLayout>
#include <QTextTable>
#include <QTimer>
#include <QToolTip>
#include <functional>
#include <gtest/gtest.h>
#include <sys/stat.h>

using richtext::RichEdit;

namespace {

const QString PersianFile = QStringLiteral(HAFEZ_SHARED_DIR "/rtf-corpus/files/gen-lo-fa-basic.rtf");

QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Many short paragraphs: far positions lie well below a small viewport.
QByteArray longPlainText()
{
    QByteArray s;
    for (int i = 0; i < 400; ++i)
        s += "line " + QByteArray::number(i) + "\n";
    return s;
}

class RichEditTest : public ::testing::Test {
protected:
    void SetUp() override { view.resize(300, 200); }

    void showAndWait()
    {
        view.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
        QApplication::processEvents();
    }

    bool caretInViewport() const { return view.viewport()->rect().contains(view.cursorRect().center()); }

    RichEdit view;
};

// The tests that read a real RTF chapter from the shared corpus.
class RichEditRtfTest : public RichEditTest {
protected:
    void SetUp() override
    {
        RichEditTest::SetUp();
        if (!QFile::exists(PersianFile))
            GTEST_SKIP() << "no RTF corpus at " << PersianFile.toStdString();
    }
};

} // namespace

TEST_F(RichEditRtfTest, RealRtfTextIsTheDocumentsSequence)
{
    const QByteArray bytes = readFile(PersianFile);
    view.loadFromFile(PersianFile);
    EXPECT_EQ(view.text(), richtext::loadText(bytes));
    ASSERT_GT(view.textLength(), 0);

    QTextDocument *doc = view.formattedDocument();
    ASSERT_EQ(doc->characterCount() - 1, view.textLength());
    for (int p = 0; p < view.textLength(); ++p)
        ASSERT_EQ(doc->characterAt(p), view.text().at(p)) << "position " << p;
}

TEST_F(RichEditRtfTest, SelectionBeforeAndAfterBuildMatchesCursor)
{
    view.loadFromFile(PersianFile);
    const int n = view.textLength();
    ASSERT_GT(n, 40);
    const QString word = view.text().mid(n / 2, 3);
    const int p = view.find(word, 0, n).start;
    ASSERT_GE(p, 0);

    view.setSelStart(p);
    view.setSelLength(int(word.size()));
    EXPECT_FALSE(view.documentBuilt());
    EXPECT_EQ(view.selStart(), p);
    EXPECT_EQ(view.selLength(), word.size());

    view.formattedDocument();
    ASSERT_TRUE(view.documentBuilt());
    QTextCursor c = view.textCursor();
    EXPECT_EQ(c.selectionStart(), p);
    EXPECT_EQ(c.selectionEnd(), p + word.size());
    EXPECT_EQ(c.selectedText(), word);

    // After the build the same calls move the real cursor.
    view.setSelStart(10);
    EXPECT_FALSE(view.textCursor().hasSelection());
    view.setSelLength(5);
    c = view.textCursor();
    EXPECT_EQ(c.selectionStart(), 10);
    EXPECT_EQ(c.selectionEnd(), 15);
    EXPECT_EQ(c.selectedText(), view.text().mid(10, 5));
}

TEST_F(RichEditTest, SelectionClampsToText)
{
    view.loadFromBytes("abcdef");
    for (bool built : {false, true}) {
        if (built)
            view.formattedDocument();
        SCOPED_TRACE(built ? "built" : "not built");
        view.setSelStart(-5);
        EXPECT_EQ(view.selStart(), 0);
        view.setSelStart(1000);
        EXPECT_EQ(view.selStart(), 6);
        EXPECT_EQ(view.selLength(), 0);
        view.setSelStart(2);
        view.setSelLength(INT_MAX);
        EXPECT_EQ(view.selStart(), 2);
        EXPECT_EQ(view.selLength(), 4);
        view.setSelLength(-3);
        EXPECT_EQ(view.selStart(), 2);
        EXPECT_EQ(view.selLength(), 0);
    }
}

// The reader's find-next walk over the control, as the window runs it.
TEST_F(RichEditTest, FindNextWalkSelectsEachHit)
{
    view.loadFromBytes("aaaa");
    showAndWait();
    const QString what = QStringLiteral("aa");
    std::vector<int> hits;
    for (;;) {
        const int start = view.selLength() != 0 ? view.selStart() + view.selLength() : 0;
        const richtext::Match hit = view.find(what, start, view.textLength() - start);
        if (!hit.found())
            break;
        view.setSelStart(hit.start);
        view.scrollCaret();
        view.setSelLength(hit.length);
        hits.push_back(view.selStart());
        ASSERT_LE(hits.size(), 3u);
    }
    EXPECT_EQ(hits, (std::vector<int>{0, 2}));
    EXPECT_EQ(view.textCursor().selectedText(), what);
}

TEST_F(RichEditTest, CopyPutsPlainAndRichText)
{
    view.loadFromBytes("first line\nsecond line\n");
    view.setSelStart(6);
    view.setSelLength(11); // "line" + separator + "second"
    view.copySelection();
    const QMimeData *mime = QGuiApplication::clipboard()->mimeData();
    ASSERT_NE(mime, nullptr);
    EXPECT_EQ(mime->text(), QStringLiteral("line\nsecond"));
    ASSERT_TRUE(mime->hasHtml());
    EXPECT_TRUE(mime->html().contains(QStringLiteral("second")));
    EXPECT_FALSE(mime->html().contains(QStringLiteral("first")));
}

// A picture shows at the size the file gives (720 x 360 twips: 48 x 24
// pixels at 96 dpi), whatever its own pixels, times the text size; copied as
// text it leaves nothing, as a word processor's plain text has nothing for it.
TEST_F(RichEditTest, PictureShownAtItsSizeAndCopiedAsNothing)
{
    const QColor red(255, 0, 0);
    const QByteArray png = richtext::test::encodedPicture("PNG", {30, 10}, red);
    view.loadFromBytes("{\\rtf1\\ansi before\\par{\\pict\\pngblip\\picwgoal720\\pichgoal360 "
                       + richtext::test::rtfHex(png) + "} after\\par}");
    showAndWait();
    const auto redBox = [&] {
        const QImage shot = view.viewport()->grab().toImage();
        QRect box;
        for (int y = 0; y < shot.height(); ++y)
            for (int x = 0; x < shot.width(); ++x)
                if (shot.pixelColor(x, y) == red)
                    box |= QRect(x, y, 1, 1);
        return box.size();
    };
    // Text-size steps take the picture along, from its own size each time.
    const struct {
        double scale;
        QSize shown;
    } steps[] = {{1, {48, 24}}, {2, {96, 48}}, {1.5, {72, 36}}, {1, {48, 24}}};
    for (const auto &step : steps) {
        view.setTextScale(step.scale);
        EXPECT_EQ(redBox(), step.shown) << "at " << step.scale;
    }
    view.setSelStart(0);
    view.setSelLength(int(view.text().size()));
    view.copySelection();
    EXPECT_EQ(QGuiApplication::clipboard()->mimeData()->text(), QStringLiteral("before\n after"));
}

TEST_F(RichEditRtfTest, CopyOfRealRtfHasNoParagraphSeparators)
{
    view.loadFromFile(PersianFile);
    view.setSelStart(0);
    view.setSelLength(view.textLength());
    view.copySelection();
    const QString plain = QGuiApplication::clipboard()->text();
    EXPECT_FALSE(plain.contains(QChar::ParagraphSeparator));
    // Copied text ends paragraphs and soft line breaks (U+2028) alike with '\n'.
    EXPECT_EQ(plain.count(QLatin1Char('\n')),
              view.text().count(QChar::ParagraphSeparator) + view.text().count(QChar::LineSeparator));
}

TEST_F(RichEditTest, ScrollCaretBringsFarPositionIntoView)
{
    view.loadFromBytes(longPlainText());
    showAndWait();
    const int far = view.find(QStringLiteral("line 390"), 0, view.textLength()).start;
    ASSERT_GT(far, 0);
    view.setSelStart(far);
    view.verticalScrollBar()->setValue(0);
    ASSERT_FALSE(caretInViewport());
    view.scrollCaret();
    EXPECT_TRUE(caretInViewport());
}

// Opening a search hit sets the selection and scrolls while the reader is
// hidden; the hit must be in view once it shows.
TEST_F(RichEditTest, ScrollWhileHiddenTakesEffectOnShow)
{
    view.loadFromBytes(longPlainText());
    const int far = view.find(QStringLiteral("line 390"), 0, view.textLength()).start;
    view.setSelStart(far);
    view.setSelLength(8);
    view.scrollCaret();
    EXPECT_FALSE(view.documentBuilt());
    showAndWait();
    EXPECT_TRUE(view.documentBuilt());
    EXPECT_EQ(view.textCursor().selectedText(), QStringLiteral("line 390"));
    EXPECT_TRUE(caretInViewport());
}

TEST_F(RichEditRtfTest, HiddenControlNeverBuildsItsDocument)
{
    view.formattedDocument(); // even after an earlier build
    for (int i = 0; i < 3; ++i) {
        view.loadFromFile(PersianFile);
        view.setSelStart(0);
        view.setSelLength(0);
        const int p = view.find(view.text().mid(5, 2), 0, view.textLength()).start;
        view.setSelStart(p);
        view.setSelLength(2);
        EXPECT_FALSE(view.documentBuilt());
        EXPECT_EQ(view.selStart(), p);
    }
    showAndWait();
    EXPECT_TRUE(view.documentBuilt());
    EXPECT_EQ(view.selStart(), view.find(view.text().mid(5, 2), 0, view.textLength()).start);
    EXPECT_EQ(view.selLength(), 2);
}

TEST_F(RichEditTest, UnreadableFileEmptiesTheControl)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // A FIFO would hold the open, and the program, until something wrote to it.
    const QString fifo = dir.filePath("fifo.rtf");
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    for (const QString &path : {dir.filePath("missing.rtf"), dir.path(), fifo}) {
        view.loadFromBytes("old chapter");
        view.formattedDocument();
        view.loadFromFile(path);
        EXPECT_TRUE(view.text().isEmpty()) << path.toStdString();
        EXPECT_EQ(view.selStart(), 0);
        EXPECT_TRUE(view.formattedDocument()->isEmpty()) << path.toStdString();
    }
}

TEST_F(RichEditTest, NonRtfIsPlainText)
{
    view.loadFromBytes("{not rtf}\nsecond");
    EXPECT_EQ(view.text(), QStringLiteral("{not rtf}\u2029second"));
    EXPECT_EQ(view.formattedDocument()->blockCount(), 2);
}

// A found word is selected while the focus is in the find box.
TEST_F(RichEditTest, SelectionShowsWithoutFocus)
{
    view.loadFromBytes("selected words here");
    showAndWait();
    view.clearFocus();
    view.setSelStart(0);
    view.setSelLength(14);
    ASSERT_FALSE(view.hasFocus());
    const QColor highlight = view.palette().color(QPalette::Active, QPalette::Highlight);
    const QImage shot = view.viewport()->grab().toImage();
    int marked = 0;
    for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x)
            marked += shot.pixelColor(x, y) == highlight;
    EXPECT_GT(marked, 100);
}

TEST_F(RichEditTest, ContextMenuHookShowsTheWindowsMenu)
{
    QMenu menu;
    menu.addAction(QStringLiteral("copy"));
    bool shown = false;
    QObject::connect(&menu, &QMenu::aboutToShow, &menu, [&] {
        shown = true;
        QTimer::singleShot(0, &menu, &QMenu::close);
    });
    view.setContextMenu(&menu);
    showAndWait();
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(10, 10), view.mapToGlobal(QPoint(10, 10)));
    QApplication::sendEvent(view.viewport(), &event);
    EXPECT_TRUE(shown);
}

// The built document replaces the control's own; it must stay read-only, and
// the keyboard copy must give the same plain text as the menu's.
TEST_F(RichEditTest, KeysSelectAndCopyButNeverEdit)
{
    view.setReadOnly(true); // as window code may say again
    view.loadFromBytes("one\ntwo");
    showAndWait();
    view.setFocus();
    QTest::keyClicks(&view, QStringLiteral("xyz"));
    QTest::keyClick(&view, Qt::Key_Backspace);
    QTest::keyClick(&view, Qt::Key_Return);
    EXPECT_EQ(view.formattedDocument()->toPlainText(), QStringLiteral("one\ntwo"));

    view.setSelStart(0);
    QTest::keyClick(&view, Qt::Key_End, Qt::ShiftModifier);
    EXPECT_EQ(view.selLength(), 3);

    QTest::keyClick(&view, Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(view.selStart(), 0);
    EXPECT_EQ(view.selLength(), view.textLength());
    QTest::keyClick(&view, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("one\ntwo"));
}

// A find brings its hit to the upper third of the view, from above the view
// as from below it or from its lower third; a hit in view above the lower
// third stays where it is.
TEST_F(RichEditTest, FoundHitComesToTheUpperThird)
{
    struct Case {
        const char *name;
        bool scrolledToEnd; // where the view stands before the find
        const char *hit;
        bool moves;
    } cases[] = {
        {"below the view", false, "line 390", true},
        {"above the view", true, "line 20", true},
        {"in the lower third", false, "line 9", true},
        {"in view above the lower third", false, "line 1", false},
    };
    view.loadFromBytes(longPlainText());
    showAndWait();
    QScrollBar *bar = view.verticalScrollBar();
    const int third = view.viewport()->height() / 3;
    for (const Case &c : cases) {
        bar->setValue(c.scrolledToEnd ? bar->maximum() : 0);
        const int before = bar->value();
        const QString hit = QString::fromLatin1(c.hit);
        const int at = view.find(hit + QChar(QChar::ParagraphSeparator), 0, view.textLength()).start;
        ASSERT_GE(at, 0) << c.name;
        // What the reader's find does with a hit.
        view.setSelStart(at);
        view.scrollCaret();
        view.setSelLength(int(hit.size()));
        EXPECT_EQ(view.textCursor().selectedText(), hit) << c.name;
        const int y = view.cursorRect().center().y();
        if (c.moves) {
            EXPECT_NE(bar->value(), before) << c.name;
            EXPECT_NEAR(y, third, view.cursorRect().height()) << c.name;
        } else {
            EXPECT_EQ(bar->value(), before) << c.name;
            EXPECT_LT(y, 2 * third) << c.name;
        }
    }
}

namespace {

// A chapter whose runs carry their own sizes (\fs), as the book's do, with a
// fixed line height (\sl-) in one paragraph.
const QByteArray SizedChapter =
    "{\\rtf1\\ansi\\ansicpg1256\\deff0{\\fonttbl{\\f0\\fnil\\fcharset178 B Zar;}}\\uc1"
    "\\pard\\rtlpar\\qc\\f0\\fs28 \\'da\\'d2\\'e1 \\'c7\\'e6\\'e1\\par"
    "\\pard\\rtlpar\\qc\\fs56 \\'c8\\'e5 \\'c8\\'e6\\u1740\\'ed\\par"
    "\\pard\\rtlpar\\sl-400\\slmult0\\fs20 small print\\par}";

double documentHeight(RichEdit &view)
{
    return view.formattedDocument()->documentLayout()->documentSize().height();
}

} // namespace

TEST_F(RichEditTest, TextScaleEnlargesTheChaptersOwnSizesAndKeepsPositions)
{
    for (const QByteArray &chapter : {SizedChapter, QByteArray("plain\ntext\nchapter")}) {
        SCOPED_TRACE(chapter.left(20).toStdString());
        view.setTextScale(1);
        view.loadFromBytes(chapter);
        showAndWait();
        const QString text = view.text();
        const double height = documentHeight(view);
        view.setSelStart(2);
        view.setSelLength(3);

        view.setTextScale(2);
        EXPECT_GT(documentHeight(view), 1.7 * height);
        EXPECT_EQ(view.text(), text);
        EXPECT_EQ(richtext::textOf(*view.formattedDocument()), text);
        EXPECT_EQ(view.selStart(), 2);
        EXPECT_EQ(view.selLength(), 3);

        // The next chapter comes in at the same size; 1 gives the book's back.
        view.loadFromBytes(chapter);
        EXPECT_GT(documentHeight(view), 1.7 * height);
        view.setTextScale(0.75);
        view.setTextScale(1);
        EXPECT_DOUBLE_EQ(documentHeight(view), height);
        view.hide();
    }
}

TEST_F(RichEditTest, TextScaleSetWhileHiddenAppliesWhenBuilt)
{
    view.loadFromBytes(SizedChapter);
    const double height = documentHeight(view);
    view.loadFromBytes(SizedChapter);
    view.setTextScale(1.5);
    EXPECT_FALSE(view.documentBuilt());
    EXPECT_GT(documentHeight(view), 1.3 * height);
}

namespace {

// Two footnotes far apart, a web link and a link to a file. Each note starts
// with its own number, as word processors write it.
QByteArray notedChapter()
{
    QByteArray rtf = "{\\rtf1\\ansi\\ansicpg1256\\deff0{\\fonttbl{\\f0\\fnil\\fcharset178 B Zar;}}\\uc1"
                     "\\pard\\rtlpar\\qc\\fs28 \\'da\\'d2\\'e1{\\super\\chftn{\\footnote\\pard\\ltrpar"
                     "{\\super\\chftn} First note, <b>one</b>\\line second line.}} \\'da\\'d2\\'e1\\par";
    for (int i = 0; i < 60; ++i)
        rtf += "\\pard\\rtlpar line " + QByteArray::number(i) + "\\par";
    rtf += "\\pard\\rtlpar second{\\super\\chftn{\\footnote\\pard\\ltrpar{\\super\\chftn} Second note.}}\\par"
           "\\pard{\\field{\\*\\fldinst HYPERLINK \"https://example.org/poem\"}{\\fldrslt web link}}\\par"
           "\\pard{\\field{\\*\\fldinst HYPERLINK \"file:///etc/passwd\"}{\\fldrslt file link}}\\par}";
    return rtf;
}

} // namespace

class RichEditNotesTest : public RichEditTest {
protected:
    void SetUp() override
    {
        RichEditTest::SetUp();
        view.resize(400, 200);
        view.loadFromBytes(notedChapter());
        showAndWait();
    }

    // The middle of the character at `position`, in viewport pixels.
    QPoint pointAt(int position)
    {
        QTextCursor c(view.document());
        c.setPosition(position);
        const QRect a = view.cursorRect(c);
        c.setPosition(position + 1);
        const QRect b = view.cursorRect(c);
        return {(a.x() + b.x()) / 2, a.center().y()};
    }
    void scrollTo(int position)
    {
        view.setSelStart(position);
        view.scrollCaret();
    }
    QString toolTipAt(int position)
    {
        // A tip fades out a moment after it is told to hide.
        QToolTip::hideText();
        for (int i = 0; i < 100 && QToolTip::isVisible(); ++i)
            QTest::qWait(20);
        const QPoint at = pointAt(position);
        QHelpEvent help(QEvent::ToolTip, at, view.viewport()->mapToGlobal(at));
        QApplication::sendEvent(view.viewport(), &help);
        return QToolTip::isVisible() ? QToolTip::text() : QString();
    }
    void click(int position) { QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, pointAt(position)); }
};

TEST_F(RichEditNotesTest, PointingAtAMarkShowsItsNote)
{
    const QString text = view.text();
    const int first = int(text.indexOf(QChar(richtext::NoteMarkChar) + QStringLiteral(" ")));
    const int second = int(text.indexOf(QStringLiteral("second") + QChar(richtext::NoteMarkChar))) + 6;
    ASSERT_EQ(first, 3);
    scrollTo(first);
    const QString tip = toolTipAt(first);
    EXPECT_TRUE(tip.contains(QStringLiteral("First note, &lt;b&gt;one&lt;/b&gt;"))) << tip.toStdString();
    EXPECT_TRUE(tip.contains(QStringLiteral("second line."))) << tip.toStdString();
    EXPECT_FALSE(tip.contains(QStringLiteral("Second note"))) << tip.toStdString();
    EXPECT_TRUE(toolTipAt(first + 3).isEmpty()) << "plain text";
    scrollTo(second);
    EXPECT_TRUE(toolTipAt(second).contains(QStringLiteral("Second note.")));
    const int link = int(text.indexOf(QStringLiteral("web link")));
    scrollTo(link);
    EXPECT_TRUE(toolTipAt(link + 2).contains(QStringLiteral("https://example.org/poem")));
}

TEST_F(RichEditNotesTest, ClickingAMarkGoesToItsNoteAndItsNumberBack)
{
    const QString text = view.text();
    const struct {
        const char *name;
        int mark;
        int note;
    } notes[] = {
        {"first", 3, int(text.indexOf(QChar(richtext::NoteMarkChar) + QStringLiteral(" First note")))},
        {"second", int(text.indexOf(QStringLiteral("second") + QChar(richtext::NoteMarkChar))) + 6,
         int(text.indexOf(QChar(richtext::NoteMarkChar) + QStringLiteral(" Second note")))},
    };
    for (const auto &n : notes) {
        SCOPED_TRACE(n.name);
        ASSERT_GT(n.note, n.mark);
        scrollTo(n.mark);
        click(n.mark);
        EXPECT_EQ(view.selStart(), n.note);
        EXPECT_EQ(view.selLength(), 0);
        EXPECT_TRUE(caretInViewport());
        click(n.note);
        EXPECT_EQ(view.selStart(), n.mark);
        EXPECT_TRUE(caretInViewport());
    }
    // A drag from a mark selects; it goes nowhere.
    scrollTo(0);
    QTest::mousePress(view.viewport(), Qt::LeftButton, {}, pointAt(3));
    QTest::mouseMove(view.viewport(), pointAt(8));
    QTest::mouseRelease(view.viewport(), Qt::LeftButton, {}, pointAt(8));
    EXPECT_GT(view.selLength(), 0);
    EXPECT_LT(view.selStart(), 10);
}

TEST_F(RichEditNotesTest, OnlyWebAddressesAreLinks)
{
    QSignalSpy opened(&view, &RichEdit::linkActivated);
    const QString text = view.text();
    const int web = int(text.indexOf(QStringLiteral("web link")));
    const int file = int(text.indexOf(QStringLiteral("file link")));
    QTextCursor c(view.document());
    c.setPosition(web + 2);
    EXPECT_TRUE(c.charFormat().isAnchor());
    EXPECT_TRUE(c.charFormat().fontUnderline());
    c.setPosition(file + 2);
    EXPECT_FALSE(c.charFormat().isAnchor());
    EXPECT_FALSE(c.charFormat().fontUnderline());

    scrollTo(web);
    click(web + 2);
    click(file + 2);
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened[0][0].toString(), QStringLiteral("https://example.org/poem"));
    EXPECT_EQ(view.text(), text);
}

// A right-to-left table as a word processor writes one: the row's
// properties before its cells and again in the row's end, cells of
// different widths, the first cell spanning two columns of the row below.
// The first cell lies on the right, and every position the control hands
// out (find, selection, the text) keeps the file's order.
TEST_F(RichEditTest, RightToLeftTableLaysItsFirstCellOnTheRight)
{
    // Word states the direction in the row's definition (\\rtlrow), and in
    // newer files among its paragraphs' table properties (\\taprtl) too.
    const QByteArray withRtlRow =
        "{\\rtf1\\ansi\\ansicpg1256\\deff0{\\fonttbl{\\f0 Times New Roman;}}"
        "\\trowd \\irow0\\irowband0\\rtlrow\\ts11\\trgaph108\\trleft-108"
        "\\clvertalt\\clbrdrt\\brdrs\\brdrw10 \\cellx3000\\clvertalt\\cellx6000\\cellx9000"
        "\\pard\\plain \\rtlpar\\qr\\intbl alpha\\cell beta\\cell gamma\\cell"
        "\\pard\\plain \\rtlpar\\intbl{\\trowd\\irow0\\irowband0\\rtlrow\\trgaph108"
        "\\cellx3000\\cellx6000\\cellx9000\\row}"
        "\\trowd \\irow1\\irowband1\\lastrow \\rtlrow\\trgaph108\\trleft-108"
        "\\clmgf\\cellx3000\\clmrg\\cellx6000\\cellx9000"
        "\\pard\\plain \\rtlpar\\intbl delta\\cell\\cell epsilon\\cell"
        "\\pard\\plain \\rtlpar\\intbl{\\trowd\\irow1\\irowband1\\lastrow\\rtlrow\\trgaph108"
        "\\clmgf\\cellx3000\\clmrg\\cellx6000\\cellx9000\\row}"
        "\\pard after\\par}";
    QByteArray withTaprtl = withRtlRow;
    withTaprtl.replace("\\rtlrow", "").replace("\\intbl", "\\intbl\\taprtl");
    for (const QByteArray &rtl : {withRtlRow, withTaprtl}) {
        SCOPED_TRACE(rtl.contains("taprtl") ? "taprtl" : "rtlrow");
        const QString words[] = {"alpha", "beta", "gamma", "delta", "epsilon", "after"};
        view.loadFromBytes(rtl);
        showAndWait();
        const QString text = view.text();
        EXPECT_EQ(text, richtext::loadText(rtl));
        // The file's order in the text.
        for (int i = 0; i + 1 < int(std::size(words)); ++i)
            EXPECT_LT(text.indexOf(words[i]), text.indexOf(words[i + 1])) << words[i].toStdString();

        QTextDocument *doc = view.formattedDocument();
        QAbstractTextDocumentLayout *layout = doc->documentLayout();
        const auto rectOf = [&](const QString &word) {
            const int at = view.documentPosition(int(text.indexOf(word)));
            return layout->blockBoundingRect(doc->findBlock(at));
        };
        // Right to left in each row, the spanning cell over the two on the right.
        EXPECT_GT(rectOf("alpha").left(), rectOf("beta").right());
        EXPECT_GT(rectOf("beta").left(), rectOf("gamma").right());
        EXPECT_GT(rectOf("delta").left(), rectOf("epsilon").right());
        EXPECT_GT(rectOf("delta").width(), 1.5 * rectOf("epsilon").width());

        // Every character of the text is the document's character at the mapped
        // position, and the map goes back.
        for (int p = 0; p < int(text.size()); ++p) {
            const int d = view.documentPosition(p);
            ASSERT_EQ(doc->characterAt(d), text[p]) << p;
            ASSERT_EQ(view.textPosition(d), p);
        }

        // A found word selects that word, and the selection reads back.
        for (const QString &word : words) {
            const richtext::Match m = view.find(word, 0, view.textLength());
            ASSERT_TRUE(m.found()) << word.toStdString();
            view.setSelStart(m.start);
            view.setSelLength(m.length);
            EXPECT_EQ(view.textCursor().selectedText(), word);
            EXPECT_EQ(view.selStart(), m.start);
            EXPECT_EQ(view.selLength(), m.length);
        }
        // The whole table, and a span from one row into the next, read back.
        const int tableStart = int(text.indexOf(QChar(richtext::CellMarker)));
        const int tableEnd = int(text.indexOf(QChar(richtext::TableEndMarker))) + 1;
        const int gamma = int(text.indexOf(u"gamma")), epsilon = int(text.indexOf(u"epsilon"));
        for (const auto &[from, to] : {std::pair{tableStart, tableEnd}, std::pair{gamma, epsilon}}) {
            view.setSelStart(from);
            view.setSelLength(to - from);
            EXPECT_EQ(view.selStart(), from);
            EXPECT_EQ(view.selLength(), to - from);
        }
    }
}

// A bordered table as Word writes one: its columns as wide as the row's
// \\cellx edges say (the first from the row's start), the first on the right
// of a right-to-left table and on the left of a left-to-right one; a text
// area narrower than the table takes it whole, its columns in the file's
// proportions.
TEST_F(RichEditTest, TableColumnsAsWideAsTheFileSays)
{
    const auto wordTable = [](const char *direction, const char *paragraph) {
        QByteArray row = QByteArray("\\trowd\\irow0\\irowband0") + direction
            + "\\trgaph108\\trleft-108\\trbrdrt\\brdrs\\brdrw10 \\trbrdrb\\brdrs\\brdrw10 ";
        for (const char *edge : {"1392", "5892", "8892"})
            row += QByteArray("\\clbrdrt\\brdrs\\brdrw10 \\clbrdrl\\brdrs\\brdrw10 \\clbrdrb\\brdrs\\brdrw10 "
                              "\\clbrdrr\\brdrs\\brdrw10 \\cellx")
                + edge;
        return "{\\rtf1\\ansi\\ansicpg1256\\deff0{\\fonttbl{\\f0 Times New Roman;}}" + row + "\\pard\\plain "
            + paragraph + "\\intbl one\\cell two\\cell three\\cell\\pard\\plain " + paragraph + "\\intbl{"
            + row + "\\row}\\pard after\\par}";
    };
    // 1392, 4500 and 3000 twips at 96 dpi.
    const double declared[] = {92.8, 300, 200};
    const struct {
        const char *name;
        QByteArray rtf;
        bool rightToLeft;
        double scale;
    } cases[] = {
        {"right to left", wordTable("\\rtlrow", "\\rtlpar\\qr"), true, 1},
        {"right to left, by the paragraphs' word", wordTable("", "\\rtlpar\\taprtl"), true, 1},
        {"left to right", wordTable("", ""), false, 1},
        {"right to left, text twice as large", wordTable("\\rtlrow", "\\rtlpar\\qr"), true, 2},
    };
    view.resize(800, 300);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        view.setTextScale(c.scale);
        view.loadFromBytes(c.rtf);
        showAndWait();
        QTextDocument *doc = view.formattedDocument();
        const QString text = view.text();
        QRectF cells[3];
        for (int i = 0; i < 3; ++i) {
            const int at = view.documentPosition(int(text.indexOf(QStringList{"one", "two", "three"}[i])));
            cells[i] = doc->documentLayout()->blockBoundingRect(doc->findBlock(at));
        }
        // A column is its text's box and the cell's padding; the columns
        // share the table as the file divides it, the table as wide as the
        // file says times the text size, or as the text area where that is
        // narrower.
        const double padding = 8;
        double shown = 0;
        for (const QRectF &cell : cells)
            shown += cell.width() + padding;
        const double factor = shown / 592.8;
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(cells[i].width() + padding, declared[i] * factor, 2) << "column " << i + 1;
        // The borders take a pixel or two of the width.
        const double area = view.viewport()->width() - 2 * doc->documentMargin();
        if (592.8 * c.scale < area) {
            EXPECT_NEAR(factor, c.scale, 0.02);
        } else {
            EXPECT_LT(factor, c.scale);
            EXPECT_GT(shown, area - 16);
        }
        double left = cells[0].left(), right = cells[0].right();
        for (const QRectF &cell : cells) {
            left = std::min(left, cell.left());
            right = std::max(right, cell.right());
        }
        EXPECT_GE(left - padding / 2, 0);
        EXPECT_LE(right + padding / 2, view.viewport()->width());
        if (c.rightToLeft) {
            EXPECT_GT(cells[0].left(), cells[1].right());
            EXPECT_GT(cells[1].left(), cells[2].right());
        } else {
            EXPECT_LT(cells[0].right(), cells[1].left());
            EXPECT_LT(cells[1].right(), cells[2].left());
        }
        EXPECT_EQ(text, richtext::loadText(c.rtf));
    }
    view.setTextScale(1);
}

// What copy gives as plain text, from the text's sequence.
TEST(CopyText, MarksLeftOutAndALineForEachHemistich)
{
    const QString C(QChar(richtext::CellMarker)), E(QChar(richtext::TableEndMarker)),
        M(QChar(richtext::NoteMarkChar)), P(QChar::ParagraphSeparator), L(QChar::LineSeparator);
    const struct {
        const char *name;
        QString span, copied;
    } cases[] = {
        {"two couplets", "T" + P + C + "h1" + C + "h2" + M + E + C + "h3" + C + "h4" + M + M + E + P + "link",
         "T\nh1\nh2\n\nh3\nh4\n\nlink"},
        {"paragraphs and lines", "a" + P + "b" + L + "c", "a\nb\nc"},
        {"an empty paragraph is a blank line", "a" + P + P + "b", "a\n\nb"},
        {"no blank line runs longer", "a" + P + P + P + P + "b", "a\n\nb"},
        {"a note's own number and its space", "x" + P + M + " Ho ! Saki", "x\nHo ! Saki"},
        {"a mark inside a line keeps the space after it", "word" + M + " next", "word next"},
        {"from inside a hemistich", "lf" + C + "h2" + E, "lf\nh2"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(richtext::copyText(c.span), c.copied) << c.name;
}

namespace {

// Two couplets as a word processor writes a Divan, with notes on both.
QByteArray coupletChapter()
{
    QByteArray rtf = "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Times New Roman;}}\\pard\\qc Title\\par";
    for (const char *c : {"1", "2"}) {
        const QByteArray row = "\\trowd\\rtlrow\\cellx4000\\cellx8000 ";
        rtf += row + "\\pard\\intbl\\qj first half " + c + "\\cell second half " + c
            + "{\\super\\chftn}{\\footnote\\pard{\\super\\chftn} note " + c + "}\\cell " + row
            + "\\row\\pard\\par";
    }
    return rtf + "}";
}

} // namespace

TEST_F(RichEditTest, CopyGivesCoupletsHemistichByHemistichWithoutMarks)
{
    view.resize(700, 300);
    view.loadFromBytes(coupletChapter());
    showAndWait();
    const QString text = view.text();
    // The whole couplets: the heading, then each hemistich on a line.
    view.setSelStart(0);
    view.setSelLength(int(text.indexOf(QStringLiteral("second half 2"))) + 13);
    view.copySelection();
    EXPECT_EQ(QApplication::clipboard()->text(),
              QStringLiteral("Title\nfirst half 1\nsecond half 1\n\nfirst half 2\nsecond half 2"));

    // The couplet at the caret, with its number and the poem's heading.
    view.setSelStart(int(text.indexOf(QStringLiteral("half 2"))));
    richtext::RichEdit::Couplets at = view.selectedCouplets();
    EXPECT_EQ(at.text, QStringLiteral("first half 2\nsecond half 2"));
    EXPECT_EQ(at.first, 2);
    EXPECT_EQ(at.last, 2);
    EXPECT_EQ(at.heading, QStringLiteral("Title"));
    // A selection over both.
    view.setSelStart(int(text.indexOf(QStringLiteral("half 1"))));
    view.setSelLength(10);
    view.setSelLength(int(text.indexOf(QStringLiteral("first half 2"))) + 2 - view.selStart());
    at = view.selectedCouplets();
    EXPECT_EQ(at.first, 1);
    EXPECT_EQ(at.last, 2);
    // Outside any couplet: nothing.
    view.setSelStart(1);
    EXPECT_TRUE(view.selectedCouplets().text.isEmpty());
}

// A couplet stands side by side where its columns fit: both hemistichs
// spread to the same column, the first on the right. Too narrow a view
// stacks it, and a wider one brings it back; the text never changes.
TEST_F(RichEditTest, CoupletsStandSideBySideWhereTheyFitAndStackWhereNot)
{
    view.loadFromBytes(coupletChapter());
    const QString text = view.text();
    struct Case {
        int width;
        bool sideBySide;
    };
    for (const Case c : {Case{700, true}, Case{120, false}, Case{700, true}}) {
        SCOPED_TRACE(c.width);
        view.resize(c.width, 300);
        showAndWait();
        EXPECT_EQ(view.text(), text);
        QTextDocument *doc = view.formattedDocument();
        int couplets = 0;
        for (QTextFrame *frame : doc->rootFrame()->childFrames()) {
            auto *table = qobject_cast<QTextTable *>(frame);
            if (!table || !table->format().boolProperty(richtext::CoupletProperty))
                continue;
            ++couplets;
            ASSERT_EQ(table->columns(), c.sideBySide ? 2 : 1);
            ASSERT_EQ(table->rows(), c.sideBySide ? 1 : 2);
            if (!c.sideBySide)
                continue;
            const QTextBlock first = table->cellAt(0, 1).firstCursorPosition().block();
            const QTextBlock second = table->cellAt(0, 0).firstCursorPosition().block();
            EXPECT_TRUE(first.text().startsWith(QStringLiteral("first half")));
            EXPECT_TRUE(second.text().startsWith(QStringLiteral("second half")));
            const QRectF right = doc->documentLayout()->blockBoundingRect(first);
            const QRectF left = doc->documentLayout()->blockBoundingRect(second);
            EXPECT_GT(right.left(), left.right());
            // Spread: the shorter hemistich is as wide as the longer one.
            const double a = first.layout()->lineAt(0).naturalTextWidth();
            const double b = second.layout()->lineAt(0).naturalTextWidth();
            EXPECT_NEAR(a, b, 2.0);
        }
        EXPECT_EQ(couplets, 2);
    }
}

// Ghazal 1 of the book: its seven couplets copy as fourteen lines, one per
// hemistich, without the note digits.
TEST_F(RichEditTest, GhazalOneCopiesAsFourteenHemistichLines)
{
    const QString path = QStringLiteral(HAFEZ_SOURCE_DIR "/resources/chapters/1.rtf");
    if (!QFile::exists(path))
        GTEST_SKIP() << "no chapters";
    view.resize(711, 308);
    view.loadFromFile(path);
    showAndWait();
    const QString text = view.text();
    const int from = int(text.indexOf(QStringLiteral("الا یا ایها الساقی")));
    const int to = int(text.indexOf(QStringLiteral("دع الدنیا و اهملها"))) + 18;
    ASSERT_GT(from, 0);
    view.setSelStart(from);
    view.setSelLength(to - from);
    view.copySelection();
    const QStringList lines = QApplication::clipboard()->text().split(u'\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 14) << QApplication::clipboard()->text().toStdString();
    EXPECT_EQ(lines.first(), QStringLiteral("الا یا ایها الساقی ادر کاسا و ناولها"));
    EXPECT_EQ(lines[1],
              QStringLiteral("که عشق آسان نمود اول ولی افتاد مشکل‌ها"));
    for (const QString &line : lines)
        EXPECT_FALSE(line.contains(QRegularExpression(QStringLiteral("[0-9۰-۹]")))) << line.toStdString();
    EXPECT_EQ(QApplication::clipboard()->text().count(QStringLiteral("\n\n")), 6);
}

// The note's tooltip is in the book's typeface and, for a note of more than
// a line, about 40 em wide; the note a click or Enter lands on is marked for
// a moment; Enter on a mark follows it as a click does.
TEST_F(RichEditNotesTest, NotesFromTheKeyboardAndTheLandingMarked)
{
    const QString text = view.text();
    const int mark = 3;
    const int note = int(text.indexOf(QChar(richtext::NoteMarkChar) + QStringLiteral(" First note")));
    scrollTo(mark);
    const QString tip = toolTipAt(mark);
    EXPECT_TRUE(tip.contains(richtext::bookFontFamily())) << tip.toStdString();

    view.setSelStart(mark);
    ASSERT_TRUE(view.followNoteAtCaret());
    EXPECT_EQ(view.selStart(), note);
    ASSERT_EQ(view.extraSelections().size(), 1);
    EXPECT_TRUE(view.extraSelections().front().cursor.block().text().contains(QStringLiteral("First note")));
    // Back from the note's own number, standing just after it.
    view.setSelStart(note + 1);
    ASSERT_TRUE(view.followNoteAtCaret());
    EXPECT_EQ(view.selStart(), mark);
    // Plain text is no mark.
    view.setSelStart(mark + 3);
    EXPECT_FALSE(view.followNoteAtCaret());
    EXPECT_EQ(view.selStart(), mark + 3);
    // The mark fades.
    for (int i = 0; i < 100 && !view.extraSelections().isEmpty(); ++i)
        QTest::qWait(50);
    EXPECT_TRUE(view.extraSelections().isEmpty());
}

// The landing's mark comes and goes on top of the tints the view already has
// (a search's hits), which stay.
TEST_F(RichEditNotesTest, TheLandingLeavesOtherTintsAlone)
{
    QTextEdit::ExtraSelection hit;
    hit.cursor = QTextCursor(view.document());
    hit.cursor.setPosition(0);
    hit.cursor.setPosition(2, QTextCursor::KeepAnchor);
    hit.format.setBackground(Qt::cyan);
    view.setExtraSelections({hit});
    const auto hitShown = [&] {
        const QList<QTextEdit::ExtraSelection> tints = view.extraSelections();
        return std::any_of(tints.begin(), tints.end(), [&](const QTextEdit::ExtraSelection &t) {
            return t.cursor == hit.cursor && t.format.background() == hit.format.background();
        });
    };
    for (int mark : {3, 3}) { // a second landing replaces the first
        view.setSelStart(mark);
        ASSERT_TRUE(view.followNoteAtCaret());
        EXPECT_EQ(view.extraSelections().size(), 2);
        EXPECT_TRUE(hitShown());
        view.setSelStart(view.selStart() + 1);
        ASSERT_TRUE(view.followNoteAtCaret());
        EXPECT_EQ(view.extraSelections().size(), 2);
    }
    for (int i = 0; i < 100 && view.extraSelections().size() > 1; ++i)
        QTest::qWait(50);
    EXPECT_EQ(view.extraSelections().size(), 1);
    EXPECT_TRUE(hitShown());
}

// The longest chapter a control shows, and one character more, in RTF made
// of escapes (four bytes a character) and in plain text: a control that
// shows its text refuses the longer one and keeps what it held, shown or
// not; the search's text-only control takes it. The same for the longest
// stretch without a break.
TEST_F(RichEditTest, AChapterPastTheShowLimitIsRefusedKeepingTheViewAndTakenForSearch)
{
    // Lines of fifty characters with their paragraph end, words of four
    // letters, then the rest on a line without an end: `characters` in all.
    const auto lines = [](qsizetype characters, const QByteArray &letter, const QByteArray &end) {
        const QByteArray word = letter.repeated(4) + ' ', line = word.repeated(9) + letter.repeated(4) + end;
        const qsizetype full = (characters - 1) / 50, rest = characters - 50 * full;
        return line.repeated(full) + (letter + ' ').repeated(rest / 2) + letter.repeated(rest % 2);
    };
    const auto escapes = [&lines](qsizetype characters) {
        return "{\\rtf1\\ansi\\ansicpg1256 " + lines(characters, "\\'c7", "\\par ") + "}";
    };
    const auto plain = [&lines](qsizetype characters) { return lines(characters, "a", "\n"); };
    struct Case {
        const char *name;
        std::function<QByteArray(qsizetype)> chapter;
        bool shown;
    };
    for (const auto &[name, chapter, shown] :
         {Case{"rtf, hidden", escapes, false}, Case{"rtf, shown", escapes, true},
          Case{"plain, shown", plain, true}}) {
        SCOPED_TRACE(name);
        RichEdit control;
        control.resize(300, 200);
        if (shown) {
            control.show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(&control));
        }
        control.loadFromBytes("kept");
        control.loadFromBytes(chapter(richtext::kShowLimit));
        EXPECT_EQ(control.textLength(), richtext::kShowLimit);
        control.loadFromBytes("kept");
        try {
            control.loadFromBytes(chapter(richtext::kShowLimit + 1));
            ADD_FAILURE() << "a chapter past the limit was shown";
        } catch (const richtext::TooLongToShow &refused) {
            EXPECT_STREQ(refused.what(),
                         "This chapter is too long to show: it holds 1000001 characters, and "
                         "the reader shows at most 1000000");
        }
        EXPECT_EQ(control.text(), QStringLiteral("kept"));
        if (shown)
            EXPECT_EQ(control.document()->toPlainText(), QStringLiteral("kept"));

        RichEdit search;
        search.setTextOnly(true);
        QByteArray buffer = chapter(richtext::kShowLimit + 1);
        search.loadFromBuffer(buffer);
        EXPECT_EQ(search.textLength(), richtext::kShowLimit + 1);
    }

    // A stretch with nowhere to break a line, among ordinary lines.
    RichEdit control;
    const QByteArray ordinary = plain(100000) + '\n';
    control.loadFromBytes(ordinary + QByteArray(richtext::kLongestStretch, 'b'));
    EXPECT_EQ(control.textLength(), 100000 + 1 + richtext::kLongestStretch);
    try {
        control.loadFromBytes(ordinary + QByteArray(richtext::kLongestStretch + 1, 'b'));
        ADD_FAILURE() << "a stretch past the limit was shown";
    } catch (const richtext::TooLongToShow &refused) {
        EXPECT_STREQ(refused.what(),
                     "This chapter cannot be shown: it holds 1001 characters without a space or "
                     "a line end, and the reader shows at most 1000");
    }
}
