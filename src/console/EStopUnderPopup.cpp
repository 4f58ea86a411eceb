#include "console/EStopUnderPopup.h"

#include "console/WindowFamily.h"

#include <QApplication>
#include <QMouseEvent>
#include <QWidget>
#include <QWindow>

#include <utility>

namespace console {

EStopUnderPopup::EStopUnderPopup(QWidget& console, QWidget& control, std::function<void()> stop)
    : QObject(&console), m_console(console), m_control(control), m_stop(std::move(stop))
{
    qApp->installEventFilter(this);
}

// Taken where the press reaches a window (the popup's or the one under the
// mouse), before Qt hands it to the popup. The popups go first, so that
// none of them holds the mouse while the stop shows a box.
bool EStopUnderPopup::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    if ((type != QEvent::MouseButtonPress && type != QEvent::MouseButtonDblClick) || !watched->isWindowType())
        return false;
    const QWidget* popup = QApplication::activePopupWidget();
    if (!popup || !IsOwnWindow(m_console.windowHandle(), popup->windowHandle()))
        return false;
    const auto* mouse = static_cast<const QMouseEvent*>(event);
    if (mouse->button() != Qt::LeftButton || !IsOnControl(mouse->globalPosition().toPoint()))
        return false;
    ClosePopupsNotOf(nullptr);
    m_stop();
    return true;
}

// On the control where it shows, not under a popup or another window.
bool EStopUnderPopup::IsOnControl(const QPoint& globalPos) const
{
    return m_control.isVisible() && m_control.isEnabled() && QApplication::widgetAt(globalPos) == &m_control;
}

}  // namespace console
