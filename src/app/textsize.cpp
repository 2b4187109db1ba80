/*
 * Scales the registered lists and chapter views together. Keys, Ctrl+wheel and a remembered pixel
 * size all end in setStep, which clamps the step and calls apply only when it changed. Sizes are
 * computed from the font and item height stored at registration, not from the current ones, so
 * rounding does not pile up over repeated steps.
 */
#include "app/textsize.h"

#include "app/controls.h"
#include "app/skin.h"
#include "richtext/richedit.h"

#include <QListWidget>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace app {

TextSize::TextSize(QWidget *window) : QObject(window)
{
    // Ctrl+= is Ctrl+plus without the shift most keyboards need for "+".
    addKey(window, QKeySequence::ZoomIn, [this] { enlarge(); });
    addKey(window, QKeySequence(Qt::CTRL | Qt::Key_Equal), [this] { enlarge(); });
    addKey(window, QKeySequence::ZoomOut, [this] { shrink(); });
    addKey(window, QKeySequence(Qt::CTRL | Qt::Key_0), [this] { reset(); });
}

void TextSize::addList(QListWidget *list, int itemHeight)
{
    // The font is captured before apply() changes it. Adding a list again after a zoom would make
    // the zoomed font its base.
    m_lists.push_back({list, list->font(), itemHeight});
    list->viewport()->installEventFilter(this);
    apply();
}

void TextSize::addChapterView(richtext::RichEdit *view)
{
    m_views.emplace_back(view);
    view->viewport()->installEventFilter(this);
    apply();
}

void TextSize::setStep(int step)
{
    step = std::clamp(step, 0, kSteps - 1);
    if (step == m_step)
        return;
    m_step = step;
    apply();
}

double TextSize::factor() const
{
    return std::pow(kStep, m_step - kBookStep);
}

void TextSize::setPixelSize(int pixels)
{
    int best = 0;
    for (int step = 1; step < kSteps; ++step) {
        // Strict comparison keeps the smaller size on a tie: 15 is as near to 14 as to 16 and
        // gives 14.
        if (std::abs(kSizes[step] - pixels) < std::abs(kSizes[best] - pixels))
            best = step;
    }
    setStep(best);
}

void TextSize::apply()
{
    // The list in whole pixels, the chapter by the exact step.
    const double listFactor = double(pixelSize()) / kBookSize;
    for (const List &entry : m_lists) {
        if (!entry.list)
            continue;
        QFont font = entry.font;
        // A font set in points reports a pixel size of -1 and is scaled in points. At 16 pixels, a
        // row 20 high becomes lround(20 * 16 / 13) = 25.
        if (font.pixelSize() > 0)
            font.setPixelSize(pixelSize() * font.pixelSize() / kBookSize);
        else
            font.setPointSizeF(font.pointSizeF() * listFactor);
        entry.list->setFont(font);
        setItemHeight(entry.list, int(std::lround(entry.itemHeight * listFactor)));
    }
    for (const auto &view : m_views) {
        if (view)
            view->setTextScale(factor());
    }
}

bool TextSize::eventFilter(QObject * /*watched*/, QEvent *event)
{
    if (event->type() != QEvent::Wheel)
        return false;
    auto *wheel = static_cast<QWheelEvent *>(event);
    if (!(wheel->modifiers() & Qt::ControlModifier))
        return false;
    // One step per notch of a mouse wheel (120 eighths of a degree).
    m_wheel += wheel->angleDelta().y();
    // Division truncates toward zero, so the remainder keeps its sign: travel of -150 gives one
    // step down and leaves -30.
    const int steps = m_wheel / 120;
    m_wheel -= steps * 120;
    setStep(m_step + steps);
    wheel->accept();
    return true;
}

} // namespace app
