#pragma once
// Skinned windows: borderless windows whose face is a background picture from
// the book and whose buttons are invisible hot-spots over the painted buttons.

#include "app/names.h"

#include <QLabel>
#include <QRect>
#include <QSize>
#include <QString>
#include <QWidget>
#include <functional>
#include <initializer_list>
#include <vector>

class QEventLoop;
class QKeySequence;
class QTimer;

namespace app {

// The declared properties of one skinned window.
struct WindowTraits {
    QSize clientSize{}; // size as declared
    QSize sizeAtShow{}; // set at every show; invalid keeps the size
    bool stayOnTop = false;
    bool keyPreview = false; // FormKeyDown sees every key first
    QString picture{};       // background resource, type "jpg"
    QString scratchName{};   // its scratch file: "2.jpg"
    QRect pictureRect{};     // the picture control, sized to its picture;
                             // a null rect makes it fill the client area
    Qt::LayoutDirection direction = Qt::LeftToRight;
    QString role{}; // the window's part in the title: "<title> – <role>"
};

// The title of a window with `role`: the application title, then the role;
// the bare application title without one.
QString WindowTitle(const QString &role);

// A left-button press followed by its release inside the control: a click.
class ClickTracker {
public:
    void press(QMouseEvent *event);
    // True when this release completes a click on `control`.
    bool release(const QWidget *control, QMouseEvent *event);

private:
    bool m_pressed = false;
};

// The picture control. Loads a picture file with the decoder its extension
// names; a click on it is reported through `clicked` under the error boundary.
class Picture : public QLabel {
    Q_OBJECT
public:
    explicit Picture(QWidget *parent = nullptr);
    // Throws content::Failure when the file cannot be decoded. A picture of
    // `pixelRatio` 2 has two device pixels per logical pixel each way.
    void loadFile(const QString &path, int pixelRatio = 1);
    void setAutoSize(bool on) { m_autoSize = on; }

signals:
    void clicked();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    bool m_autoSize = false;
    ClickTracker m_click;
};

class SkinnedWindow : public QWidget {
    Q_OBJECT
public:
    explicit SkinnedWindow(const WindowTraits &traits, QWidget *parent = nullptr);
    ~SkinnedWindow() override;

    const WindowTraits &traits() const { return m_traits; }

    // Shows the window non-modally. While a modal window is up the window is
    // put above it in the modal order, so it takes input (the search window
    // shows the reader this way).
    void Show();
    // Shows the window with application modality and returns once it has been
    // hidden (closed), running a nested event loop meanwhile. Throws
    // content::Failure for a window that is already visible.
    void ShowModal();
    // Runs FormClose, then hides; a modal display returns.
    void Close() { close(); }
    bool modalShown() const { return m_modalLoop != nullptr; }

    // Stages the background picture, loads it into Image1, deletes the file;
    // on a dense screen the book's dense picture when it has one.
    void LoadBackground();

    // The cursor feedback of every hot-spot: the window's cursor, not the
    // hot-spot's, is what shows over a hot-spot.
    void setHandCursor();
    void setDefaultCursor();

    // Called by app::Application for every key press bound for this window or
    // one of its controls, before the control sees it.
    void previewKey(int key, Qt::KeyboardModifiers shift);

    Picture *Image1 = nullptr;

signals:
    // After the show handler ran and the window was placed.
    void shown();
    void hidden();

protected:
    // Every show (not a restore from minimised). Default: the background.
    virtual void FormShow();
    // Only called when keys are previewed, with the modifier keys held. The
    // key goes on unchanged.
    virtual void FormKeyDown(int key, Qt::KeyboardModifiers shift);
    // The window is closing, by Close() or by the system.
    virtual void FormClose();

    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void placeOnScreen();

    WindowTraits m_traits;
    bool m_placed = false;
    QEventLoop *m_modalLoop = nullptr;
};

// A transparent button over the background picture: no text, no cursor of its
// own, mouse tracking on. Its three events are emitted under the error
// boundary, so a failing handler is reported and the window goes on.
//
// It takes the focus by Tab only (a mouse click leaves the focus where it
// was), shows a gold outline over the skin while it has the focus and paints
// nothing otherwise. Space presses it; so does Enter, except on a window that
// previews keys: there Enter keeps the window's own meaning from any control.
class HotSpot : public QWidget {
    Q_OBJECT
public:
    // `accessibleName` says what the painted button says. An invisible hot-spot
    // gets no events at all.
    HotSpot(QWidget *window, const QString &objectName, const QRect &rect, const QString &accessibleName,
            bool visible = true);

    // The click action, as assistive technology triggers it: the action runs
    // from the event loop just after the caller returned, because a screen
    // reader waits for the call, and an action that shows a modal window
    // would not return until that window closed.
    void press();

signals:
    void clicked();
    void mouseMoved();
    void mouseLeft();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void click();

    ClickTracker m_click;
};

// A hot-spot on `window` whose click, pointer move and leave run the window's
// handlers.
template <class Window>
HotSpot *addHotSpot(Window *window, const QString &objectName, const QRect &rect,
                    const QString &accessibleName, void (Window::*click)(), void (Window::*moved)(),
                    void (Window::*left)(), bool visible = true)
{
    auto *spot = new HotSpot(window, objectName, rect, accessibleName, visible);
    QObject::connect(spot, &HotSpot::clicked, window, click);
    QObject::connect(spot, &HotSpot::mouseMoved, window, moved);
    QObject::connect(spot, &HotSpot::mouseLeft, window, left);
    return spot;
}

// The marks a window's skin paints that close or minimise it, described once
// per window; addWindowMarks builds a hot-spot over each, wired to the
// window's close or minimise handler, and gives it the window's hand-cursor
// handlers, as every hot-spot of the window has.
template <class Window>
struct WindowMarks {
    using Handler = void (Window::*)();
    struct Mark {
        HotSpot *Window::*spot; // the window's member that keeps the hot-spot
        const char *objectName;
        QRect rect;
        QString accessibleName{}; // empty: the word for the mark's action
    };
    std::vector<Mark> close{}; // each closes the window
    Mark minimise{};
    Handler closeClick = nullptr;
    Handler minimiseClick = nullptr;
    Handler mouseMove = nullptr;  // over any hot-spot: the hand
    Handler mouseLeave = nullptr; // back to the default cursor
    bool escapeCloses = false;    // Escape runs closeClick from any control
};

// Escape on `window`, from whichever control has the focus, runs `close`.
void closeOnEscape(QWidget *window, std::function<void()> close);

template <class Window>
void addWindowMarks(Window *window, const WindowMarks<Window> &marks)
{
    const auto add = [&](const typename WindowMarks<Window>::Mark &mark, void (Window::*click)(),
                         const QString &action) {
        window->*mark.spot = addHotSpot(window, QString::fromLatin1(mark.objectName), mark.rect,
                                        mark.accessibleName.isEmpty() ? action : mark.accessibleName, click,
                                        marks.mouseMove, marks.mouseLeave);
    };
    for (const auto &mark : marks.close)
        add(mark, marks.closeClick, names::close);
    add(marks.minimise, marks.minimiseClick, names::minimise);
    if (marks.escapeCloses)
        closeOnEscape(window, [window, close = marks.closeClick] { (window->*close)(); });
}

// A window's timer, named and with its interval, not started; precise, as the
// run's timing is counted in its intervals. `handler` runs
// under the error boundary at every timeout.
QTimer *makeTimer(QObject *owner, const char *name, int interval, std::function<void()> handler);
// A key of `window`, from whichever of its controls has the focus; `handler`
// runs under the error boundary. The key does not reach the control.
void addKey(QWidget *window, const QKeySequence &key, std::function<void()> handler);
// Tab moves through `order` in this order.
void setTabOrder(std::initializer_list<QWidget *> order);

// Timers as the windows use them: enabling a running timer leaves it running.
void enable(QTimer *timer);
void disable(QTimer *timer);

// Minimises every visible top-level window; restoring any one of them brings
// back all the others that were minimised with it.
void MinimizeApplication();

} // namespace app
