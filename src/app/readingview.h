#pragma once
// The reader's reading view: the chapter full screen on the paper colour, in
// a comfortable measure centred on the screen, with the find box above it and
// the contents list on demand. The skinned window's own controls and picture
// are set aside while it lasts and come back as they were; the same controls
// (and so find, copy, the text size and the keys) serve both.

#include <QColor>
#include <QObject>
#include <QPalette>
#include <QPointer>
#include <QRect>
#include <QSize>

#include <vector>

class QLineEdit;
class QListWidget;
class QWidget;

namespace richtext {
class RichEdit;
}

namespace app {

class ReadingView : public QObject {
public:
    struct Parts {
        QWidget *window;
        richtext::RichEdit *chapter;
        QLineEdit *find;
        QListWidget *contents;
    };
    explicit ReadingView(const Parts &parts);

    bool active() const { return m_active; }
    void toggle() { m_active ? leave() : enter(); }
    void enter();
    // Back to the window as it was; nothing when not active.
    void leave();
    // Shows or hides the contents list over the chapter (reading view only).
    void toggleContents();
    void hideContents();

    // The measure: the chapter's width for a screen `width` wide at the
    // chapter's text `scale`.
    static int measure(int width, double scale);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void layOut();

    Parts m_parts;
    bool m_active = false;
    bool m_contentsShown = false;
    struct Saved {
        QPointer<QWidget> widget;
        QRect geometry;
        bool visible;
    };
    std::vector<Saved> m_saved;
    QRect m_windowGeometry;
    QSize m_minimumSize, m_maximumSize;
    QPalette m_palette;
    bool m_autoFill = false;
};

} // namespace app
