#include "console/BoxModality.h"

#include "console/WindowFamily.h"

#include <QApplication>
#include <QMouseEvent>
#include <QWidget>
#include <QWindow>

namespace console {

namespace {

// The operator's input, which a box holds back from the windows behind it.
bool IsInput(QEvent::Type type)
{
    switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::NonClientAreaMouseButtonPress:
    case QEvent::NonClientAreaMouseButtonRelease:
    case QEvent::NonClientAreaMouseButtonDblClick:
    case QEvent::NonClientAreaMouseMove:
    case QEvent::Wheel:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TouchCancel:
    case QEvent::TabletPress:
    case QEvent::TabletMove:
    case QEvent::TabletRelease:
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop:
        return true;
    default:
        return false;
    }
}

bool IsOwnedBy(const QWidget* widget, const QWidget* owner)
{
    for (const QWidget* w = widget->parentWidget(); w; w = w->parentWidget()) {
        if (w == owner)
            return true;
    }
    return false;
}

}  // namespace

BoxModality::BoxModality(QWidget& console, QWidget& reachable)
    : QObject(&console), m_console(console), m_reachable(reachable)
{
    qApp->installEventFilter(this);
}

QWidget* BoxModality::topBox() const
{
    for (auto it = m_boxes.crbegin(); it != m_boxes.crend(); ++it) {
        if (*it)
            return *it;
    }
    return nullptr;
}

bool BoxModality::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    // A window minimised and restored by the window manager is shown and
    // hidden spontaneously; it stays the box it was.
    if ((type == QEvent::Show || type == QEvent::Hide) && !event->spontaneous()) {
        auto* widget = qobject_cast<QWidget*>(watched);
        if (widget && widget->isWindow()) {
            if (type == QEvent::Show)
                TakeOver(widget);
            else
                Release(widget);
        }
        return false;
    }
    if (!watched->isWindowType())
        return false;
    // Input comes to a window first, and from there to its controls.
    const auto* window = static_cast<const QWindow*>(watched);
    const bool reachesControl = FollowsControlPress(window, event);
    if (m_boxes.isEmpty())
        return false;
    if (type == QEvent::FocusIn) {
        // Brought to the front by the window manager: the box keeps the keys.
        if (QWidget* box = topBox(); box && IsBlocked(window))
            ActivateSoon(box);
        return false;
    }
    if (type == QEvent::Close && event->spontaneous()) {
        if (!IsBlocked(window))
            return false;
        event->ignore();
        return true;
    }
    if (!IsInput(type) || reachesControl || !IsBlocked(InputReceiver(window)))
        return false;
    // Claimed, so that no shortcut of the window behind acts on the key.
    if (type == QEvent::ShortcutOverride)
        event->accept();
    return true;
}

// A window of the console's that would block the others while it is open:
// it blocks them from here on, without Qt's modality. A popup of a window
// behind it would go on holding the mouse and the keys: it is closed.
void BoxModality::TakeOver(QWidget* window)
{
    if (window == &m_console || window->windowModality() == Qt::NonModal || !IsOwnedBy(window, &m_console))
        return;
    window->setWindowModality(Qt::NonModal);
    m_boxes.removeAll(nullptr);
    m_boxes.removeAll(window);
    m_boxes.append(window);
    ClosePopupsNotOf(window->windowHandle());
    // Qt gives the keys to a modal window as it shows it; so does the box.
    ActivateSoon(window);
}

// Once the window is shown and the event that showed it is done.
void BoxModality::ActivateSoon(QWidget* box)
{
    QMetaObject::invokeMethod(box, [box] { box->activateWindow(); }, Qt::QueuedConnection);
}

void BoxModality::Release(QWidget* window)
{
    m_boxes.removeAll(window);
    m_boxes.removeAll(nullptr);
}

// Every window but the top box and what it owns (its popups, a box of its
// own) is behind it.
bool BoxModality::IsBlocked(const QWindow* window) const
{
    const QWidget* box = topBox();
    const QWindow* boxWindow = box ? box->windowHandle() : nullptr;
    return boxWindow && !IsOwnWindow(boxWindow, window);
}

// While a popup is open, Qt hands it the input, whichever window the input
// came to.
const QWindow* BoxModality::InputReceiver(const QWindow* window)
{
    const QWidget* popup = QApplication::activePopupWidget();
    return popup ? popup->windowHandle() : window;
}

// A press on the control in reach, and the release that ends it wherever
// the mouse is then, so that the control is never left pressed, also when a
// box came up during the press. True for those two.
bool BoxModality::FollowsControlPress(const QWindow* window, const QEvent* event)
{
    const QEvent::Type type = event->type();
    if (type == QEvent::MouseButtonRelease) {
        const bool ends = m_pressOnControl;
        m_pressOnControl = false;
        return ends;
    }
    if (type != QEvent::MouseButtonPress && type != QEvent::MouseButtonDblClick)
        return false;
    m_pressOnControl = IsOnControl(window, static_cast<const QMouseEvent*>(event)->position().toPoint());
    return m_pressOnControl;
}

bool BoxModality::IsOnControl(const QWindow* window, const QPoint& at) const
{
    QWidget* top = m_reachable.window();
    return top->windowHandle() == window && m_reachable.isVisible() && m_reachable.isEnabled()
           && m_reachable.rect().contains(m_reachable.mapFrom(top, at));
}

}  // namespace console
