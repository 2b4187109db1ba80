#include "app/controls.h"

#include <QApplication>
#include <QImage>
#include <QListWidget>
#include <QPaintEngine>
#include <QPainter>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QTextEdit>

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

namespace app {

namespace {

// Rows drawn once are kept as pictures and drawn again from them. Laying out
// a row's Persian text is most of what painting a list costs (the style lays
// it out three times per row), and rows repeat: every hit in one chapter has
// the same result line, and a list scrolled back shows rows it drew before.
// Kept only where a picture gives the very pixels the style would draw in
// place: an opaque row on a plain background, at a whole-pixel offset and
// scale, with nothing but its text.
class RowPictures {
public:
    // Draws the row as the style does, from a picture when it can.
    void draw(QPainter *painter, const QStyleOptionViewItem &option) const
    {
        const QWidget *widget = option.widget;
        QStyle *style = widget ? widget->style() : QApplication::style();
        const std::optional<Key> key = keyFor(painter, option);
        if (!key) {
            style->drawControl(QStyle::CE_ItemViewItem, &option, painter, widget);
            return;
        }
        auto kept =
            std::find_if(m_rows.begin(), m_rows.end(), [&](const Row &row) { return row.key == *key; });
        if (kept == m_rows.end()) {
            if (m_rows.size() < kRows)
                m_rows.emplace_back();
            kept = m_rows.begin() + qsizetype(m_next);
            m_next = (m_next + 1) % kRows;
            const qreal ratio = key->pixelRatio;
            QImage picture(option.rect.size() * int(ratio), key->format);
            picture.setDevicePixelRatio(ratio);
            picture.fill(key->paper);
            QPainter draw(&picture);
            QStyleOptionViewItem at = option;
            at.rect.moveTopLeft({0, 0});
            style->drawControl(QStyle::CE_ItemViewItem, &at, &draw, widget);
            draw.end();
            *kept = {*key, std::move(picture)};
        }
        painter->drawImage(option.rect.topLeft(), kept->picture);
    }

private:
    static constexpr std::size_t kRows = 32; // about a screenful of the longest list

    struct Key {
        QString text;
        QStyle::State state;
        QSize size;
        qreal pixelRatio = 1;
        QImage::Format format = QImage::Format_Invalid;
        QRgb paper = 0;
        qint64 palette = 0;
        QString font;
        Qt::LayoutDirection direction = Qt::LeftToRight;
        Qt::Alignment alignment;
        Qt::TextElideMode elide = Qt::ElideNone;
        QStyleOptionViewItem::ViewItemFeatures features;
        QStyleOptionViewItem::ViewItemPosition position = QStyleOptionViewItem::Invalid;
        QBrush background;
        bool decorationSelected = false;
        bool operator==(const Key &) const = default;
    };
    struct Row {
        Key key;
        QImage picture;
    };

    static std::optional<Key> keyFor(QPainter *painter, const QStyleOptionViewItem &option)
    {
        const auto *view = qobject_cast<const QAbstractItemView *>(option.widget);
        const QPaintEngine *engine = painter->paintEngine();
        if (!view || !view->viewport()->autoFillBackground() || !engine || !engine->paintDevice()
            || engine->paintDevice()->devType() != QInternal::Image)
            return std::nullopt;
        // Only a row of text: no icon, check box or own background brush.
        using F = QStyleOptionViewItem;
        if (option.features & (F::HasDecoration | F::HasCheckIndicator | F::WrapText)
            || option.backgroundBrush.style() != Qt::NoBrush || option.rect.isEmpty())
            return std::nullopt;
        const QWidget *viewport = view->viewport();
        const QBrush paper = viewport->palette().brush(viewport->backgroundRole());
        if (paper.style() != Qt::SolidPattern || !paper.isOpaque())
            return std::nullopt;
        // Where the picture lands must be a whole device pixel, as the style's
        // glyphs are placed from it.
        const QTransform &at = painter->deviceTransform();
        const qreal ratio = painter->device()->devicePixelRatio();
        const QPointF corner = at.map(QPointF(option.rect.topLeft()));
        if (at.type() > QTransform::TxScale || at.m11() != ratio || at.m22() != ratio
            || ratio != std::round(ratio) || corner != corner.toPoint() || painter->opacity() != 1
            || painter->compositionMode() != QPainter::CompositionMode_SourceOver)
            return std::nullopt;
        const auto *target = static_cast<const QImage *>(engine->paintDevice());
        return Key{option.text,
                   option.state,
                   option.rect.size(),
                   ratio,
                   target->format(),
                   paper.color().rgba(),
                   option.palette.cacheKey(),
                   option.font.key(),
                   option.direction,
                   option.displayAlignment,
                   option.textElideMode,
                   option.features,
                   option.viewItemPosition,
                   option.backgroundBrush,
                   option.showDecorationSelected};
    }

    mutable std::vector<Row> m_rows;
    mutable std::size_t m_next = 0;
};

class FixedRowHeight : public QStyledItemDelegate {
public:
    FixedRowHeight(int height, QObject *parent) : QStyledItemDelegate(parent), m_height(height) { }
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        return {QStyledItemDelegate::sizeHint(option, index).width(), m_height};
    }
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        QStyleOptionViewItem row = option;
        initStyleOption(&row, index);
        m_pictures.draw(painter, row);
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
    RowPictures m_pictures;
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
