#include "app/controls.h"

#include <QListWidget>
#include <QStyledItemDelegate>
#include <QTextEdit>

#include <algorithm>

namespace app {

namespace {

class FixedRowHeight : public QStyledItemDelegate {
public:
    FixedRowHeight(int height, QObject *parent) : QStyledItemDelegate(parent), m_height(height) { }
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        return {QStyledItemDelegate::sizeHint(option, index).width(), m_height};
    }
    void setHeight(int height)
    {
        m_height = height;
        emit sizeHintChanged({}); // the view lays its items out again
    }

protected:
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        const qsizetype lead =
            std::min<qsizetype>(index.data(kIsolatedLeadRole).toInt(), option->text.size());
        if (lead > 0) {
            const QString text = option->text;
            option->text = QChar(0x2068) + text.first(lead) + QChar(0x2069) + text.sliced(lead);
        }
    }

private:
    int m_height;
};

} // namespace

QFont bodyFont(bool bold)
{
    QFont font(QStringLiteral("B Zar"));
    font.setPixelSize(13);
    font.setBold(bold);
    return font;
}

void paintPaper(QWidget *control)
{
    QPalette palette = control->palette();
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        const QColor &ink = group == QPalette::Disabled ? kFadedInk : kInk;
        for (const QPalette::ColorRole role : {QPalette::Base, QPalette::Window})
            palette.setColor(group, role, kPaper);
        for (const QPalette::ColorRole role : {QPalette::Text, QPalette::WindowText})
            palette.setColor(group, role, ink);
        palette.setColor(group, QPalette::PlaceholderText, kFadedInk);
        // The same marking with or without the focus: a found word is
        // selected while the focus is in the find box.
        palette.setColor(group, QPalette::Highlight, kMarking);
        palette.setColor(group, QPalette::HighlightedText, kPaper);
    }
    control->setPalette(palette);
}

void setChapterLook(QTextEdit *view)
{
    view->setFont(bodyFont());
    paintPaper(view);
}

void setItemHeight(QListWidget *list, int height)
{
    if (auto *fixed = dynamic_cast<FixedRowHeight *>(list->itemDelegate())) {
        fixed->setHeight(height);
        return;
    }
    list->setItemDelegate(new FixedRowHeight(height, list));
    list->setUniformItemSizes(true);
}

} // namespace app
