// How the reader's and the search window's text controls look whatever the
// desktop: their colours under a dark desktop palette.

#include "windows_fixture.h"

#include "richtext/richedit.h"
#include "windows/book.h"
#include "windows/search.h"
#include "windows/work.h"

#include <QApplication>
#include <QImage>
#include <QLineEdit>
#include <QListWidget>
#include <QTest>

using windows::bookf;
using windows::searchf;

namespace {

// A dark desktop colour scheme: light text on dark grey.
QPalette darkDesktop()
{
    // QColor::lightness() runs from 0 to 255, so these colours put the background roles near 30 to
    // 57 and the text roles near 230. A control that takes its colours from the application
    // palette therefore fails the paper check below, which wants more than 200.
    QPalette p;
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        p.setColor(group, QPalette::Window, QColor(45, 45, 48));
        p.setColor(group, QPalette::WindowText, QColor(230, 230, 230));
        p.setColor(group, QPalette::Base, QColor(30, 30, 30));
        p.setColor(group, QPalette::AlternateBase, QColor(40, 40, 40));
        p.setColor(group, QPalette::Text, QColor(235, 235, 235));
        p.setColor(group, QPalette::PlaceholderText, QColor(150, 150, 150));
        p.setColor(group, QPalette::Button, QColor(55, 55, 58));
        p.setColor(group, QPalette::ButtonText, QColor(230, 230, 230));
        // White on a pale marking is a deliberately poor pair: the lightness values are roughly
        // 228 and 255, some 27 apart, while the test wants more than 80. A control that inherits
        // the pair is caught.
        p.setColor(group, QPalette::Highlight, QColor(200, 200, 255));
        p.setColor(group, QPalette::HighlightedText, QColor(255, 255, 255));
    }
    return p;
}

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

class LookTest : public winfixture::WindowsTest {
protected:
    void SetUp() override
    {
        // The palette belongs to the whole application, so the one in force is kept first. Without
        // it TearDown could not undo the change, and later tests in the same process would run
        // dark.
        m_desktop = QApplication::palette();
        QApplication::setPalette(darkDesktop());
    }
    void TearDown() override
    {
        // The fixture's own clean-up runs while the dark palette is still set; the desktop's
        // palette comes back last.
        winfixture::WindowsTest::TearDown();
        QApplication::setPalette(m_desktop);
    }

private:
    QPalette m_desktop;
};

TEST_F(LookTest, PaperControlsKeepDarkInkUnderADarkDesktop)
{
    // Two chapters are needed: the first is opened by a click and becomes the selected row, the
    // second leaves a row without the selection colours to be photographed.
    open({.chapters = {QStringLiteral("گل و بلبل\nدر باغ"), QStringLiteral("second")}});
    const std::pair<const char *, QWidget *> controls[] = {
        {"contents list", bookf->ListBox1},   {"chapter view", bookf->RichEdit1},
        {"find box", bookf->Edit1},           {"search box", searchf->Edit1},
        {"search list", searchf->ListBox1},   {"print document", windows::Form1->PrintDocument},
    };
    for (const auto &[name, control] : controls) {
        // The groups are read from the palette because a painted control shows just one of them at
        // a time.
        for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
            const QPalette &p = control->palette();
            SCOPED_TRACE(testing::Message() << name << ", colour group " << int(group));
            const int paper = p.color(group, QPalette::Base).lightness();
            EXPECT_GT(paper, 200);
            EXPECT_EQ(p.color(group, QPalette::Window).lightness(), paper);
            // Ink well darker than the paper, faded only where disabled.
            for (const QPalette::ColorRole role : {QPalette::Text, QPalette::WindowText})
                EXPECT_LT(p.color(group, role).lightness(), group == QPalette::Disabled ? paper - 80 : 90);
            // For paper of (255, 255, 236), lightness about 245, the hint text must stay below
            // about 165.
            EXPECT_LT(p.color(group, QPalette::PlaceholderText).lightness(), paper - 80);
            // Selected text stands out from its marking.
            EXPECT_GT(qAbs(p.color(group, QPalette::Highlight).lightness()
                           - p.color(group, QPalette::HighlightedText).lightness()), 80);
        }
    }

    // What is painted: ink on paper, in the list and in the chapter.
    bookf->Show();
    QTest::mouseClick(bookf->ListBox1->viewport(), Qt::LeftButton, {},
                      bookf->ListBox1->visualItemRect(bookf->ListBox1->item(0)).center());
    // The line break of the source text comes back as U+2029, the paragraph separator. Stopping
    // here on a mismatch keeps the ink counts from being taken on the wrong text.
    ASSERT_EQ(bookf->RichEdit1->text(), QStringLiteral("گل و بلبل\u2029در باغ"));
    bookf->RichEdit1->setSelStart(0);
    const QImage chapter = bookf->RichEdit1->viewport()->grab().toImage();
    const QImage row = bookf->ListBox1->viewport()->grab(
        bookf->ListBox1->visualItemRect(bookf->ListBox1->item(1))).toImage();
    for (const auto &[name, image] : {std::pair{"chapter", chapter}, std::pair{"list row", row}}) {
        SCOPED_TRACE(name);
        // The count is bounded on both sides. Too little ink means the text is missing or light;
        // too much means the background itself is dark. A row of 200 by 20 pixels, for example,
        // has 4000, so 41 to 999 dark ones pass.
        const qsizetype ink = inkPixels(image);
        EXPECT_GT(ink, 40);
        EXPECT_LT(ink, image.width() * image.height() / 4);
        EXPECT_EQ(image.pixelColor(2, image.height() - 2), QColor(255, 255, 236));
    }
}

} // namespace
