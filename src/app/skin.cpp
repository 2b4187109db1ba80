#include "app/skin.h"

#include "app/application.h"
#include "app/errorbox.h"
#include "content/failure.h"
#include "content/scratch.h"
#include "content/staging.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QApplication>
#include <QCloseEvent>
#include <QEventLoop>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImageReader>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QPointer>
#include <QScreen>
#include <QShortcut>
#include <QTimer>

namespace app {

// ---------------------------------------------------------------- Picture

Picture::Picture(QWidget *parent) : QLabel(parent)
{
    setObjectName(QStringLiteral("Image1"));
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
}

void Picture::loadFile(const QString &path, int pixelRatio)
{
    // The extension picks the decoder, as the picture files are named for it.
    QImageReader reader(path, QFileInfo(path).suffix().toLatin1());
    QImage image = reader.read();
    if (image.isNull())
        throw content::Failure(
            QStringLiteral("Cannot load picture \"%1\". %2").arg(path, reader.errorString()));
    // Drawn at its logical size: a dense picture fills the same rectangle with
    // more device pixels, and the hot-spots over it stay where they are.
    image.setDevicePixelRatio(pixelRatio);
    setPixmap(QPixmap::fromImage(std::move(image)));
    if (m_autoSize)
        resize(pixmap().deviceIndependentSize().toSize());
}

void ClickTracker::press(QMouseEvent *event)
{
    m_pressed = event->button() == Qt::LeftButton;
    event->accept();
}

bool ClickTracker::release(const QWidget *control, QMouseEvent *event)
{
    const bool click = m_pressed && event->button() == Qt::LeftButton
        && control->rect().contains(event->position().toPoint());
    m_pressed = false;
    event->accept();
    return click;
}

void Picture::mousePressEvent(QMouseEvent *event)
{
    m_click.press(event);
}

void Picture::mouseReleaseEvent(QMouseEvent *event)
{
    if (m_click.release(this, event))
        guarded([this] { emit clicked(); });
}

// ---------------------------------------------------------------- SkinnedWindow

QString WindowTitle(const QString &role)
{
    if (role.isEmpty())
        return ApplicationTitle();
    return ApplicationTitle() + QStringLiteral(" \u2013 ") + role;
}

SkinnedWindow::SkinnedWindow(const WindowTraits &traits, QWidget *parent)
    : QWidget(parent, Qt::Window), m_traits(traits)
{
    Qt::WindowFlags flags = Qt::Window | Qt::FramelessWindowHint;
    if (traits.stayOnTop)
        flags |= Qt::WindowStaysOnTopHint;
    setWindowFlags(flags);
    setLayoutDirection(traits.direction);
    setWindowTitle(WindowTitle(traits.role));

    QPalette black = palette();
    black.setColor(QPalette::Window, Qt::black);
    setPalette(black);
    setAutoFillBackground(true);

    // Fixed-size hints: nothing in a skinned window follows a new size, so a
    // window manager must not offer to resize it.
    setFixedSize(traits.clientSize);

    Image1 = new Picture(this);
    if (traits.pictureRect.isNull()) {
        Image1->setGeometry(rect());
    } else {
        Image1->setGeometry(traits.pictureRect);
        Image1->setAutoSize(true);
    }
    Image1->lower();
}

SkinnedWindow::~SkinnedWindow()
{
    if (m_modalLoop)
        m_modalLoop->exit();
}

void SkinnedWindow::Show()
{
    if (isVisible()) {
        raise();
        activateWindow();
        return;
    }
    // Qt blocks input to every window below the newest modal one; putting this
    // window at the top of the modal order is what lets it take input.
    setWindowModality(QGuiApplication::modalWindow() ? Qt::ApplicationModal : Qt::NonModal);
    show();
    activateWindow();
}

void SkinnedWindow::ShowModal()
{
    if (isVisible())
        throw content::Failure(QStringLiteral("Cannot make a visible window modal"));
    setWindowModality(Qt::ApplicationModal);
    QEventLoop loop;
    m_modalLoop = &loop;
    const QPointer<SkinnedWindow> self(this);
    show();
    activateWindow();
    if (isVisible())
        loop.exec(QEventLoop::DialogExec);
    if (!self)
        return; // deleted while shown; its destructor ended the loop
    m_modalLoop = nullptr;
    if (isHidden())
        setWindowModality(Qt::NonModal);
}

void SkinnedWindow::LoadBackground()
{
    content::EnsureScratchFolder();
    const content::PictureChoice picture =
        content::ChoosePicture(m_traits.picture, m_traits.scratchName, devicePixelRatioF());
    const content::StagedFile staged =
        content::StageResource(picture.name, u"jpg", content::ScratchFile(picture.scratchName));
    Image1->loadFile(staged.path(), picture.pixelRatio);
}

void SkinnedWindow::setHandCursor()
{
    setCursor(Qt::PointingHandCursor);
}

void SkinnedWindow::setDefaultCursor()
{
    unsetCursor();
}

void SkinnedWindow::previewKey(int key, Qt::KeyboardModifiers shift)
{
    guarded([this, key, shift] { FormKeyDown(key, shift); });
}

void SkinnedWindow::FormShow()
{
    LoadBackground();
}

void SkinnedWindow::FormKeyDown(int, Qt::KeyboardModifiers)
{ }

void SkinnedWindow::FormClose()
{ }

void SkinnedWindow::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // A restore from minimised is a spontaneous show; it is not a new show.
    if (event->spontaneous())
        return;
    if (m_traits.sizeAtShow.isValid())
        setFixedSize(m_traits.sizeAtShow);
    guarded([this] { FormShow(); });
    if (!m_placed) {
        placeOnScreen();
        m_placed = true;
    }
    emit shown();
}

void SkinnedWindow::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    if (event->spontaneous() || isVisible())
        return;
    if (m_modalLoop)
        m_modalLoop->exit();
    emit hidden();
}

void SkinnedWindow::closeEvent(QCloseEvent *event)
{
    guarded([this] { FormClose(); });
    event->accept();
}

void SkinnedWindow::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    if (m_traits.pictureRect.isNull())
        Image1->setGeometry(rect());
}

void SkinnedWindow::placeOnScreen()
{
    QScreen *screen = this->screen();
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect area = screen->availableGeometry();
    // A second running copy would put its windows exactly over the first's,
    // which hides that it started at all; each copy after the first sits a
    // step further down and to the right, as far as the screen allows (the
    // ninth copy starts the steps again).
    const int step = 32 * ((content::scratch::slotNumber() - 1) % 8);
    const int x = area.x() + (area.width() - width()) / 2, y = area.y() + (area.height() - height()) / 2;
    move(std::max(x, std::min(x + step, area.right() + 1 - width())),
         std::max(y, std::min(y + step, area.bottom() + 1 - height())));
}

// ---------------------------------------------------------------- HotSpot

namespace {

// A hot-spot is a button to assistive technology: its name says what the
// painted button says, and its press action is the click.
class HotSpotAccessible : public QAccessibleWidget {
public:
    explicit HotSpotAccessible(HotSpot *spot) : QAccessibleWidget(spot, QAccessible::Button) { }
    QStringList actionNames() const override { return {pressAction()}; }
    void doAction(const QString &name) override
    {
        if (name == pressAction())
            static_cast<HotSpot *>(widget())->press();
    }
};

QAccessibleInterface *hotSpotFactory(const QString &className, QObject *object)
{
    if (className == QLatin1String("app::HotSpot") && object && object->isWidgetType())
        return new HotSpotAccessible(static_cast<HotSpot *>(object));
    return nullptr;
}

void installHotSpotAccessibility()
{
    static const bool installed = [] {
        QAccessible::installFactory(hotSpotFactory);
        return true;
    }();
    (void)installed;
}

} // namespace

HotSpot::HotSpot(QWidget *window, const QString &objectName, const QRect &rect, const QString &accessibleName,
                 bool visible)
    : QWidget(window)
{
    installHotSpotAccessibility();
    setObjectName(objectName);
    setGeometry(rect);
    setAccessibleName(accessibleName);
    setMouseTracking(true);
    // Never focused by a click: clicking "find next" must leave the focus in
    // the find box, as it was. An invisible hot-spot is out of reach.
    setFocusPolicy(visible ? Qt::TabFocus : Qt::NoFocus);
    setVisible(visible);
    if (visible)
        raise();
}

void HotSpot::press()
{
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (isVisible())
                click();
        },
        Qt::QueuedConnection);
}

void HotSpot::click()
{
    guarded([this] { emit clicked(); });
}

void HotSpot::mousePressEvent(QMouseEvent *event)
{
    m_click.press(event);
}

void HotSpot::mouseReleaseEvent(QMouseEvent *event)
{
    if (m_click.release(this, event))
        click();
}

void HotSpot::mouseMoveEvent(QMouseEvent *event)
{
    event->accept();
    guarded([this] { emit mouseMoved(); });
}

void HotSpot::leaveEvent(QEvent *event)
{
    QWidget::leaveEvent(event);
    guarded([this] { emit mouseLeft(); });
}

void HotSpot::keyPressEvent(QKeyEvent *event)
{
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    // A window that previews keys has already run its own Enter rule (find,
    // search) for this key; pressing the hot-spot as well would do two things.
    const auto *skinned = qobject_cast<const SkinnedWindow *>(window());
    const bool enterPresses = !(skinned && skinned->traits().keyPreview);
    if (event->modifiers() == Qt::NoModifier || event->modifiers() == Qt::KeypadModifier) {
        if (event->key() == Qt::Key_Space || (enter && enterPresses)) {
            event->accept();
            if (!event->isAutoRepeat())
                click();
            return;
        }
    }
    QWidget::keyPressEvent(event);
}

void HotSpot::paintEvent(QPaintEvent *)
{
    if (!hasFocus())
        return;
    // Gold reads on the dark and on the light parts of the pictures.
    QPainter painter(this);
    painter.setPen(QPen(QColor(255, 200, 40), 2));
    painter.drawRect(QRectF(rect()).adjusted(1, 1, -1, -1));
}

// ---------------------------------------------------------------- timers

QTimer *makeTimer(QObject *owner, const char *name, int interval, std::function<void()> handler)
{
    auto *timer = new QTimer(owner);
    timer->setObjectName(QString::fromLatin1(name));
    timer->setInterval(interval);
    // A coarse timer may fire 5 % early or late.
    timer->setTimerType(Qt::PreciseTimer);
    QObject::connect(timer, &QTimer::timeout, owner, [handler = std::move(handler)] { guarded(handler); });
    return timer;
}

void addKey(QWidget *window, const QKeySequence &key, std::function<void()> handler)
{
    auto *shortcut = new QShortcut(key, window);
    shortcut->setContext(Qt::WindowShortcut);
    QObject::connect(shortcut, &QShortcut::activated, window,
                     [handler = std::move(handler)] { guarded(handler); });
}

void closeOnEscape(QWidget *window, std::function<void()> close)
{
    addKey(window, Qt::Key_Escape, std::move(close));
}

void setTabOrder(std::initializer_list<QWidget *> order)
{
    QWidget *previous = nullptr;
    for (QWidget *next : order) {
        if (previous)
            QWidget::setTabOrder(previous, next);
        previous = next;
    }
}

void enable(QTimer *timer)
{
    if (!timer->isActive())
        timer->start();
}

void disable(QTimer *timer)
{
    timer->stop();
}

// ---------------------------------------------------------------- minimise

namespace {

// Remembers the windows minimised together and restores them all when the
// window system restores any one of them.
class MinimisedGroup : public QObject {
public:
    static MinimisedGroup &instance()
    {
        static MinimisedGroup *group = new MinimisedGroup(qApp);
        return *group;
    }

    void minimise()
    {
        release();
        for (QWidget *w : QApplication::topLevelWidgets()) {
            if (!w->isVisible() || w->isMinimized())
                continue;
            m_windows.append(w);
            w->installEventFilter(this);
        }
        const auto windows = m_windows;
        for (const QPointer<QWidget> &w : windows)
            if (w)
                w->showMinimized();
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::WindowStateChange && !m_restoring) {
            auto *w = static_cast<QWidget *>(watched);
            if (!w->isMinimized())
                restoreAll();
        }
        return false;
    }

private:
    using QObject::QObject;

    void restoreAll()
    {
        m_restoring = true;
        const auto windows = m_windows;
        release();
        for (const QPointer<QWidget> &w : windows)
            if (w && w->isMinimized())
                w->showNormal();
        m_restoring = false;
    }

    void release()
    {
        for (const QPointer<QWidget> &w : std::as_const(m_windows))
            if (w)
                w->removeEventFilter(this);
        m_windows.clear();
    }

    QList<QPointer<QWidget>> m_windows;
    bool m_restoring = false;
};

} // namespace

void MinimizeApplication()
{
    MinimisedGroup::instance().minimise();
}

} // namespace app
