// How the reader's and the search window's text controls look whatever the
// desktop: their colours under a dark desktop palette; the reader's text size;
// the notes and the link of a chapter of the real book.

#include "windows_fixture.h"

#include "app/textsize.h"
#include "richtext/richedit.h"
#include "richtext/rtfformat.h"
#include "windows/book.h"
#include "windows/html.h"
#include "windows/search.h"
#include "windows/work.h"

#include <QAbstractTextDocumentLayout>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QListWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTextCursor>
#include <QTextDocument>
#include <QToolTip>
#include <QWheelEvent>

using windows::bookf;
using windows::htmlf;
using windows::searchf;

namespace {

// A dark desktop colour scheme: light text on dark grey.
QPalette darkDesktop()
{
    QPalette p;
    // QPalette keeps its colours per group, so a role set for Active alone would leave the
    // inactive and disabled states with their former colours.
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        p.setColor(group, QPalette::Window, QColor(45, 45, 48));
        p.setColor(group, QPalette::WindowText, QColor(230, 230, 230));
        p.setColor(group, QPalette::Base, QColor(30, 30, 30));
        p.setColor(group, QPalette::AlternateBase, QColor(40, 40, 40));
        p.setColor(group, QPalette::Text, QColor(235, 235, 235));
        p.setColor(group, QPalette::PlaceholderText, QColor(150, 150, 150));
        p.setColor(group, QPalette::Button, QColor(55, 55, 58));
        p.setColor(group, QPalette::ButtonText, QColor(230, 230, 230));
        // The marking and its text are both light, roughly 228 and 255 in lightness. They lie
        // under 30 apart, so a control that took this pair over would fail the check below, which
        // asks for more than 80.
        p.setColor(group, QPalette::Highlight, QColor(200, 200, 255));
        p.setColor(group, QPalette::HighlightedText, QColor(255, 255, 255));
    }
    return p;
}

// Lightness is the HSL one, the mean of the largest and smallest component on a scale of 0 to 255.
// The desktop's text (235, 235, 235) is far from dark, and pure red, near 128, does not count
// either, nor do the paler blended edges of glyphs.
bool isDark(const QColor &c)
{
    return c.lightness() < 90;
}

// The image's dark pixels: ink on paper.
qsizetype inkPixels(const QImage &image)
{
    qsizetype dark = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            dark += isDark(image.pixelColor(x, y)) ? 1 : 0;
    return dark;
}

// Puts the whole application under the dark palette before a test opens its windows, so that the
// controls are built under it.
class LookTest : public winfixture::WindowsTest {
protected:
    void SetUp() override
    {
        // Saved before it is replaced, as the application holds one palette at a time.
        m_desktop = QApplication::palette();
        QApplication::setPalette(darkDesktop());
    }
    void TearDown() override
    {
        // The fixture's own teardown comes first, still under the dark palette. The palette
        // belongs to the application and would carry over into later tests of the same process if
        // it were not put back.
        winfixture::WindowsTest::TearDown();
        QApplication::setPalette(m_desktop);
    }

private:
    QPalette m_desktop;
};

// Checks the controls twice: by their palettes, group by group, then by the pixels painted, since
// text can carry colours of its own that a palette does not show.
TEST_F(LookTest, PaperControlsKeepDarkInkUnderADarkDesktop)
{
    open({.chapters = {QStringLiteral("گل و بلبل\nدر باغ"), QStringLiteral("second")}});
    const std::pair<const char *, QWidget *> controls[] = {
        {"contents list", bookf->ListBox1}, {"chapter view", bookf->RichEdit1},
        {"find box", bookf->Edit1},         {"search box", searchf->Edit1},
        {"search list", searchf->ListBox1}, {"print document", windows::Form1->PrintDocument},
    };
    for (const auto &[name, control] : controls) {
        for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
            const QPalette &p = control->palette();
            SCOPED_TRACE(testing::Message() << name << ", colour group " << int(group));
            // For paper of (255, 255, 236), the colour looked for in the pictures below, this is
            // about 245: disabled ink must then come under about 165, other ink under 90.
            const int paper = p.color(group, QPalette::Base).lightness();
            EXPECT_GT(paper, 200);
            // A control may fill its ground from Base or from Window, so both have to be equally
            // light.
            EXPECT_EQ(p.color(group, QPalette::Window).lightness(), paper);
            // Ink well darker than the paper, faded only where disabled.
            for (const QPalette::ColorRole role : {QPalette::Text, QPalette::WindowText})
                EXPECT_LT(p.color(group, role).lightness(), group == QPalette::Disabled ? paper - 80 : 90);
            EXPECT_LT(p.color(group, QPalette::PlaceholderText).lightness(), paper - 80);
            // Selected text stands out from its marking.
            EXPECT_GT(qAbs(p.color(group, QPalette::Highlight).lightness()
                           - p.color(group, QPalette::HighlightedText).lightness()),
                      80);
        }
    }

    // What is painted: ink on paper, in the list and in the chapter.
    bookf->Show();
    // The click on the first entry loads its chapter before it returns. The line break given to
    // open() reads back as U+2029, the paragraph separator.
    QTest::mouseClick(bookf->ListBox1->viewport(), Qt::LeftButton, {},
                      bookf->ListBox1->visualItemRect(bookf->ListBox1->item(0)).center());
    ASSERT_EQ(bookf->RichEdit1->text(), QStringLiteral("گل و بلبل\u2029در باغ"));
    bookf->RichEdit1->setSelStart(0);
    const QImage chapter = bookf->RichEdit1->viewport()->grab().toImage();
    // The second row is taken because the first has just been chosen, and its marking would hide
    // the paper colour.
    const QImage row = bookf->ListBox1->viewport()
                           ->grab(bookf->ListBox1->visualItemRect(bookf->ListBox1->item(1)))
                           .toImage();
    for (const auto &[name, image] : {std::pair{"chapter", chapter}, std::pair{"list row", row}}) {
        SCOPED_TRACE(name);
        // The lower bound shows that text was painted at all, the upper one that the ground is not
        // dark. A row of 200 by 21 pixels, for example, may have fewer than 1050 dark ones.
        const qsizetype ink = inkPixels(image);
        EXPECT_GT(ink, 40);
        EXPECT_LT(ink, image.width() * image.height() / 4);
        EXPECT_EQ(image.pixelColor(2, image.height() - 2), QColor(255, 255, 236));
    }
}

// Starts each test with the first chapter loaded and characters 3 to 6 selected, so that a change
// of size that moves the caret or drops the selection is noticed.
class TextSizeTest : public winfixture::WindowsTest {
protected:
    void SetUp() override
    {
        open({.chapters = {QStringLiteral("گل و بلبل\nدر باغ\nسرو و سمن\nلاله"), QStringLiteral("second")}});
        bookf->Show();
        // Window shortcuts work in the active window, as the user's is.
        bookf->activateWindow();
        // A fatal failure here keeps the test body from running, where the shortcuts would go
        // nowhere and give misleading failures.
        ASSERT_TRUE(QTest::qWaitForWindowActive(bookf));
        QListWidget *list = bookf->ListBox1;
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(0)).center());
        bookf->RichEdit1->setSelStart(3);
        bookf->RichEdit1->setSelLength(4);
    }

    // Sends a Ctrl+wheel event straight to the viewport. The delta is in eighths of a degree, 120
    // to a usual notch, positive for up; sendEvent returns once it is handled, so the size can be
    // read at once.
    static void wheel(QWidget *viewport, int delta)
    {
        const QPointF at(viewport->width() / 2.0, viewport->height() / 2.0);
        QWheelEvent event(at, viewport->mapToGlobal(at), {}, {0, delta}, Qt::NoButton, Qt::ControlModifier,
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(viewport, &event);
    }
    // The control gets the focus first, so that a shortcut is tried from where the user would be
    // typing.
    static void key(QWidget *focus, Qt::Key k, Qt::KeyboardModifiers mods = Qt::ControlModifier)
    {
        focus->setFocus();
        QTest::keyClick(focus, k, mods);
    }

    int size() const { return bookf->TextSize->pixelSize(); }
    int rowHeight() const { return bookf->ListBox1->visualItemRect(bookf->ListBox1->item(0)).height(); }
    // Taken from the finished layout, so a new scale that did not lay the chapter out again would
    // show.
    double chapterHeight() const
    {
        return bookf->RichEdit1->formattedDocument()->documentLayout()->documentSize().height();
    }
};

// The steps build on each other, starting at 13 pixels. The expected size is 13 times 1.1 to the
// number of steps, rounded at the end: 14.3 gives 14, 15.73 gives 16, 17.3 gives 17. Stepping from
// the rounded size would drift: 14 times 1.1 is 15.4, which gives 15.
TEST_F(TextSizeTest, KeysAndCtrlWheelStepTheChapterAndTheListTogether)
{
    using Action = std::function<void()>;
    QWidget *chapter = bookf->RichEdit1->viewport();
    QWidget *list = bookf->ListBox1->viewport();
    const struct {
        const char *name;
        Action act;
        int size;
    } steps[] = {
        {"Ctrl+plus in the chapter", [] { key(bookf->RichEdit1, Qt::Key_Plus); }, 14},
        {"Ctrl+= in the find box", [] { key(bookf->Edit1, Qt::Key_Equal); }, 16},
        {"Ctrl+keypad plus in the list",
         [] { key(bookf->ListBox1, Qt::Key_Plus, Qt::ControlModifier | Qt::KeypadModifier); }, 17},
        {"Ctrl+wheel up over the chapter", [chapter] { wheel(chapter, 120); }, 19},
        {"half a notch does nothing yet", [list] { wheel(list, -60); }, 19},
        {"the other half steps", [list] { wheel(list, -60); }, 17},
        {"Ctrl+minus", [] { key(bookf->RichEdit1, Qt::Key_Minus); }, 16},
        {"Ctrl+0 resets", [] { key(bookf->ListBox1, Qt::Key_0); }, 13},
        {"three notches down at once", [chapter] { wheel(chapter, -360); }, 10},
    };
    // Both heights are measured before the first step, as the measure for all later ones.
    const int bookRow = rowHeight();
    const double bookChapter = chapterHeight();
    const QString text = bookf->RichEdit1->text();
    EXPECT_EQ(bookRow, 21);
    for (const auto &step : steps) {
        SCOPED_TRACE(step.name);
        step.act();
        // Fatal, because each later step counts from this size.
        ASSERT_EQ(size(), step.size);
        EXPECT_EQ(bookf->ListBox1->font().pixelSize(), step.size);
        // At 16 pixels the row is 21 * 16 / 13 = 25.8, so 26; at 10 it is 16.2, so 16.
        EXPECT_EQ(rowHeight(), std::lround(21.0 * step.size / 13));
        // The chapter by a tenth a step; the list to the nearest pixel.
        EXPECT_NEAR(bookf->RichEdit1->textScale(), double(step.size) / 13, 0.05);
        // The tolerance is 15 percent of the expected ratio, since a layout does not grow exactly
        // with its font: at 19 pixels the ratio is 1.46, give or take 0.22.
        EXPECT_NEAR(chapterHeight() / bookChapter, double(step.size) / 13, 0.15 * step.size / 13);
        // Positions stay: the selection, the text, the chosen entry.
        EXPECT_EQ(bookf->RichEdit1->selStart(), 3);
        EXPECT_EQ(bookf->RichEdit1->selLength(), 4);
        EXPECT_EQ(bookf->RichEdit1->text(), text);
        EXPECT_EQ(bookf->ListBox1->currentRow(), 0);
    }

    // The next chapter comes in at the chosen size.
    QTest::mouseClick(list, Qt::LeftButton, {},
                      bookf->ListBox1->visualItemRect(bookf->ListBox1->item(1)).center());
    EXPECT_EQ(bookf->RichEdit1->text(), QStringLiteral("second"));
    // The last step left the size three steps below the start, a scale of about 0.751. It is
    // compared as a power of 1.1, not as 10 / 13, which is 0.769.
    EXPECT_DOUBLE_EQ(bookf->RichEdit1->textScale(), std::pow(1.1, -3));
}

// The bounds lie 12 steps up, 13 * 1.1^12 = 40.8, and 5 steps down, 13 * 1.1^-5 = 8.07. Steps past
// a bound must not be stored up: 35 up and 30 down would then end 5 steps above the start, at 21
// pixels instead of 8.
TEST_F(TextSizeTest, SizeStaysWithinItsBounds)
{
    for (int i = 0; i < 30; ++i)
        key(bookf->RichEdit1, Qt::Key_Plus);
    EXPECT_EQ(size(), 41);
    wheel(bookf->RichEdit1->viewport(), 120 * 5);
    EXPECT_EQ(size(), 41);
    for (int i = 0; i < 30; ++i)
        key(bookf->RichEdit1, Qt::Key_Minus);
    EXPECT_EQ(size(), 8);
    EXPECT_EQ(rowHeight(), std::lround(21.0 * 8 / 13));
}

// Chapter 1 of the book itself: a couplet's note and the poem's link.
class ReaderNotesTest : public winfixture::WindowsTest {
protected:
    void SetUp() override
    {
        // The skip leaves SetUp here, but TearDown still runs, with m_path still null.
        if (!QFile::exists(QStringLiteral(HAFEZ_BOOK_PACKAGE)))
            GTEST_SKIP() << "no book package at " HAFEZ_BOOK_PACKAGE;
        openPackage(QStringLiteral(HAFEZ_BOOK_PACKAGE));
        bookf->Show();
        QListWidget *list = bookf->ListBox1;
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(0)).center());
        // An empty view would mean that the click loaded no chapter.
        ASSERT_GT(bookf->RichEdit1->textLength(), 0);

        // A stand-in opener, first on PATH, that adds each address it gets to a log.
        ASSERT_TRUE(m_bin.isValid());
        m_path = qgetenv("PATH");
        QFile script(m_bin.filePath(QStringLiteral("xdg-open")));
        ASSERT_TRUE(script.open(QIODevice::WriteOnly));
        // Each argument is added to the log on a line of its own, so an address split in two or
        // opened twice would show as more lines.
        script.write("#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done >> \""
                     + QFile::encodeName(log()) + "\"\n");
        // Closing writes out what is buffered; the file then needs the execute permission before
        // it can be run by name.
        script.close();
        script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        // Programs started from here inherit this PATH, and the lookup takes the first match, so
        // this script comes before the desktop's own.
        qputenv("PATH", QFile::encodeName(m_bin.path()) + ':' + m_path);
    }
    void TearDown() override
    {
        // Null when SetUp ended before it read PATH; writing it back then would empty the variable
        // for the tests that follow.
        if (!m_path.isNull())
            qputenv("PATH", m_path);
        winfixture::WindowsTest::TearDown();
    }

    QString log() const { return m_bin.filePath(QStringLiteral("opened.txt")); }
    // No log yet means that nothing has been opened, so it can be asked repeatedly while the
    // opener is still starting.
    QStringList opened() const
    {
        QFile f(log());
        if (!f.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(f.readAll()).split(u'\n', Qt::SkipEmptyParts);
    }

    // The middle of the character at `position`, brought into view.
    static QPoint pointAt(int position)
    {
        richtext::RichEdit *view = bookf->RichEdit1;
        // This moves the caret and may scroll the view. The point returned is in viewport
        // coordinates and holds until the next scroll, so use it before another call.
        view->setSelStart(position);
        view->scrollCaret();
        QTextCursor c(view->document());
        // Positions in the view's text and in its document are numbered apart and have to be
        // converted.
        c.setPosition(view->documentPosition(position));
        const QRect a = view->cursorRect(c);
        c.setPosition(view->documentPosition(position) + 1);
        const QRect b = view->cursorRect(c);
        // The character lies between its two cursor positions, whichever side comes first: edges
        // at 100 and 92 give 96, in right-to-left text as well.
        const QPoint middle((a.x() + b.x()) / 2, a.center().y());
        // A left-to-right mark last in a right-to-left line has both its
        // cursor positions at the line's end, on one side of the glyph:
        // look beside it for the mark.
        const richtext::RichEdit::NoteTarget none;
        // Tries 1 to 15 pixels to both sides, nearest first, and falls back to the plain middle if
        // no mark is met.
        if (a.x() == b.x() && view->noteAt(middle) == none)
            for (int dx = 1; dx < 16; ++dx)
                for (const int x : {middle.x() - dx, middle.x() + dx})
                    if (!(view->noteAt({x, middle.y()}) == none))
                        return {x, middle.y()};
        return middle;
    }
    static void click(const QPoint &at)
    {
        QTest::mouseClick(bookf->RichEdit1->viewport(), Qt::LeftButton, {}, at);
    }

private:
    QTemporaryDir m_bin;
    QByteArray m_path;
};

// Follows note 1 there and back: the tooltip on the mark, a click to the note, a click on the
// note's own mark back to the couplet, and Enter as the keyboard's way.
TEST_F(ReaderNotesTest, TheFirstCoupletsNoteShowsAndIsReachedByItsMark)
{
    richtext::RichEdit *view = bookf->RichEdit1;
    const int mark = view->notePosition(1, false);
    const int note = view->notePosition(1, true);
    ASSERT_GT(mark, 0);
    ASSERT_GT(note, mark);
    EXPECT_EQ(view->text().at(mark), QChar(richtext::NoteMarkChar));
    // The view's text has a placeholder character for the mark, while the document holds the digit
    // that is painted.
    EXPECT_EQ(view->document()->characterAt(view->documentPosition(mark)), u'1');
    EXPECT_EQ(view->text().mid(note, 5), QChar(richtext::NoteMarkChar) + QStringLiteral(" Ho "));

    const QPoint atMark = pointAt(mark);
    // The help event is sent directly, which spares the test the wait for a resting mouse.
    QHelpEvent help(QEvent::ToolTip, atMark, view->viewport()->mapToGlobal(atMark));
    QApplication::sendEvent(view->viewport(), &help);
    ASSERT_TRUE(QToolTip::isVisible());
    EXPECT_TRUE(QToolTip::text().contains(QStringLiteral("Ho ! Saki, pass around and offer the bowl")))
        << QToolTip::text().toStdString();

    click(atMark);
    EXPECT_EQ(view->selStart(), note);
    EXPECT_EQ(view->selLength(), 0);
    // The jump must also scroll: a caret moved out of sight would pass the position check alone.
    EXPECT_TRUE(view->viewport()->rect().contains(view->cursorRect().center()));
    click(pointAt(note));
    EXPECT_EQ(view->selStart(), mark);
    EXPECT_TRUE(view->viewport()->rect().contains(view->cursorRect().center()));

    // From the keyboard: Enter on the mark follows it instead of finding.
    view->setFocus();
    view->setSelStart(mark);
    QTest::keyClick(view, Qt::Key_Return);
    EXPECT_EQ(view->selStart(), note);
    EXPECT_TRUE(takeBoxes().empty());
}

// Ctrl+Shift+C and the menu's entry copy the couplet at the caret, or the
// selected couplets, with the line naming the poet, the poem and the couplet.
TEST_F(ReaderNotesTest, CopyWithReferenceNamesPoetPoemAndCouplet)
{
    richtext::RichEdit *view = bookf->RichEdit1;
    ASSERT_TRUE(QTest::qWaitForWindowActive(bookf));
    const QString text = view->text();
    view->setFocus();
    // Three characters into the line, since a caret inside the couplet is enough and need not be
    // at its start.
    view->setSelStart(int(text.indexOf(QStringLiteral("به بوی نافه"))) + 3);
    QTest::keyClick(view, Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(
        QApplication::clipboard()->text(),
        QStringLiteral(
            "به بوی نافه‌ای کاخر صبا زان طره بگشاید\nز تاب جعد مشکینش چه خون افتاد در دل‌ها\n"
            "— حافظ، غزل ۱، بیت ۲"));
    // Two couplets selected, through the menu.
    const int from = int(text.indexOf(QStringLiteral("مرا در منزل")));
    view->setSelStart(from);
    // The selection stops before these words, inside couplet 4, and the reference must still name
    // that couplet.
    view->setSelLength(int(text.indexOf(QStringLiteral("رسم منزل"))) - from);
    bookf->N3->trigger();
    const QString copied = QApplication::clipboard()->text();
    EXPECT_TRUE(copied.startsWith(QStringLiteral("مرا در منزل جانان"))) << copied.toStdString();
    EXPECT_TRUE(copied.endsWith(QStringLiteral("\n— حافظ، غزل ۱، بیت ۳–۴"))) << copied.toStdString();
    // Four line ends and the blank line make five; the single couplet above has two and no blank
    // line.
    EXPECT_EQ(copied.count(u'\n'), 5); // four hemistichs, a blank line, the reference
    EXPECT_TRUE(takeBoxes().empty());
}

TEST_F(ReaderNotesTest, ThePoemsLinkOpensThroughTheDesktopOpener)
{
    richtext::RichEdit *view = bookf->RichEdit1;
    // indexOf gives -1 when the words are missing, which the next check stops before a click lands
    // somewhere else.
    const int link = int(view->text().indexOf(QStringLiteral("این غزل در گنجور")));
    ASSERT_GT(link, 0);
    // A few characters in, to hit the link itself and not its edge.
    click(pointAt(link + 3));
    // The opener runs detached: wait for its log.
    for (int i = 0; i < 500 && opened().isEmpty(); ++i)
        QTest::qWait(20);
    EXPECT_EQ(opened(), QStringList{QStringLiteral("https://ganjoor.net/hafez/ghazal/sh1")});
    EXPECT_TRUE(takeBoxes().empty());
}

// Every hot-spot of the reader, the search window and the page viewer, their
// close and minimise marks with the rest, shows the hand over it and the
// default cursor off it.
TEST_F(LookTest, HandOverEveryHotSpot)
{
    open({.chapters = {QStringLiteral("one")}, .page = QByteArrayLiteral("<p>page</p>")});
    // The windows are shown one at a time, each hidden again before the next, so that none lies
    // over another.
    for (app::SkinnedWindow *window : std::initializer_list<app::SkinnedWindow *>{bookf, searchf, htmlf}) {
        SCOPED_TRACE(window->objectName().toStdString());
        window->Show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
        const QList<app::HotSpot *> spots = window->findChildren<app::HotSpot *>();
        // Without this a window in which no hot-spot was found would pass, as the loop below would
        // not run.
        EXPECT_GE(spots.size(), 3);
        for (const app::HotSpot *spot : spots) {
            SCOPED_TRACE(spot->objectName().toStdString());
            // The mouse first goes to the left edge at half height, off the spots. Each one thus
            // starts from the arrow, and a hand left from the spot before cannot pass for its own.
            QTest::mouseMove(window->windowHandle(), {2, window->height() / 2});
            QCoreApplication::processEvents();
            // The shape is read from the window, not from the spot under the mouse.
            EXPECT_EQ(window->cursor().shape(), Qt::ArrowCursor);
            QTest::mouseMove(window->windowHandle(), spot->geometry().center());
            QCoreApplication::processEvents();
            EXPECT_EQ(window->cursor().shape(), Qt::PointingHandCursor);
        }
        window->hide();
    }
}

} // namespace
