/*
 * Turns the window into a full-screen page and back again. enter() saves the window's geometry,
 * size limits and palette and the state of its child widgets, then hides those other than the
 * chapter and the find box; leave() puts the saved state back. layOut() places the controls from
 * the window's present size, and runs on entering, when the list is toggled and, through the event
 * filter, at each resize in between. m_active guards these steps.
 */
#include "app/readingview.h"

#include "richtext/richedit.h"

#include <QEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QScreen>
#include <QWidget>

#include <algorithm>
#include <cmath>

namespace app {

namespace {

// The paper the chapter is read on (the chapter view's own colour).
const QColor kPaper(255, 255, 236);
// Room above the chapter for the find box, and below it.
constexpr int kTop = 52, kBottom = 28;

} // namespace

ReadingView::ReadingView(const Parts &parts) : QObject(parts.window), m_parts(parts)
{ }

int ReadingView::measure(int width, double scale)
{
    // Two columns of the book's couplets and their gap, with room beside
    // them, grown with the text; never wider than the screen leaves.
    const int comfortable = int(std::lround(760 * std::max(scale, 0.5)));
    return std::max(200, std::min(comfortable, width - 96));
}

void ReadingView::enter()
{
    // A second entry would save the reading view's own state over the window's.
    if (m_active)
        return;
    QWidget *w = m_parts.window;
    m_active = true;
    m_windowGeometry = w->geometry();
    m_palette = w->palette();
    m_autoFill = w->autoFillBackground();
    m_saved.clear();
    for (QObject *child : w->children()) {
        auto *widget = qobject_cast<QWidget *>(child);
        if (!widget || widget->isWindow())
            continue;
        // Visibility is asked relative to the window, so it is right even while the window itself
        // is hidden. It has to be saved before the next lines change it.
        m_saved.push_back({widget, widget->geometry(), widget->isVisibleTo(w)});
        const bool kept = widget == m_parts.chapter || widget == m_parts.find;
        widget->setVisible(kept);
    }
    QPalette paper = m_palette;
    paper.setColor(QPalette::Window, kPaper);
    w->setPalette(paper);
    w->setAutoFillBackground(true);
    w->installEventFilter(this);
    // A skinned window holds its picture's size; the screen's is wanted here.
    m_minimumSize = w->minimumSize();
    m_maximumSize = w->maximumSize();
    // The limits are lifted before the geometry is set, or they would clamp it.
    w->setMinimumSize(0, 0);
    w->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    if (QScreen *screen = w->screen())
        w->setGeometry(screen->geometry());
    w->setWindowState(w->windowState() | Qt::WindowFullScreen);
    layOut();
    m_parts.chapter->setFocus();
    m_parts.chapter->scrollCaret();
}

void ReadingView::leave()
{
    if (!m_active)
        return;
    QWidget *w = m_parts.window;
    // Cleared first, so that layOut() does nothing while the old sizes come back.
    m_active = false;
    m_contentsShown = false;
    w->removeEventFilter(this);
    w->setWindowState(w->windowState() & ~Qt::WindowFullScreen);
    w->setMinimumSize(m_minimumSize);
    w->setMaximumSize(m_maximumSize);
    w->setGeometry(m_windowGeometry);
    w->setPalette(m_palette);
    w->setAutoFillBackground(m_autoFill);
    for (const Saved &s : m_saved) {
        // The pointer is null if the widget was deleted in the meantime.
        if (!s.widget)
            continue;
        s.widget->setGeometry(s.geometry);
        s.widget->setVisible(s.visible);
    }
    m_saved.clear();
    m_parts.chapter->scrollCaret();
}

void ReadingView::toggleContents()
{
    if (!m_active)
        return;
    m_contentsShown = !m_contentsShown;
    m_parts.contents->setVisible(m_contentsShown);
    layOut();
    if (m_contentsShown) {
        // The list lies over the chapter, so it has to be on top to be seen.
        m_parts.contents->raise();
        m_parts.contents->setFocus();
    } else {
        m_parts.chapter->setFocus();
    }
}

void ReadingView::hideContents()
{
    if (m_active && m_contentsShown)
        toggleContents();
}

void ReadingView::layOut()
{
    if (!m_active)
        return;
    const QRect area = m_parts.window->rect();
    const int width = measure(area.width(), m_parts.chapter->textScale());
    // On a 1920 by 1080 window with a measure of 760, the chapter starts at x 580 and is 1000
    // high, and the list over it is 400 high.
    const QRect chapter((area.width() - width) / 2, kTop, width,
                        std::max(100, area.height() - kTop - kBottom));
    m_parts.chapter->setGeometry(chapter);
    m_parts.find->setGeometry(chapter.right() - 180, 14, 180, 26);
    if (m_contentsShown)
        m_parts.contents->setGeometry(chapter.left(), kTop, chapter.width(), chapter.height() * 2 / 5);
}

bool ReadingView::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_parts.window && event->type() == QEvent::Resize)
        layOut();
    return QObject::eventFilter(watched, event);
}

} // namespace app
