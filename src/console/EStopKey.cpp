#include "console/EStopKey.h"

#include "console/WindowFamily.h"

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>
#include <QWindow>

#include <utility>

namespace console {

EStopKey::EStopKey(QWidget& console, std::function<void()> stop)
    : QObject(&console), m_console(console), m_stop(std::move(stop))
{
    qApp->installEventFilter(this);
}

// Taken where the key reaches a window, before any control or shortcut of
// it sees the key, and before a box holds it back from the windows behind.
// One press, one stop: a held key does not repeat it.
bool EStopKey::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress || !watched->isWindowType())
        return false;
    const auto* key = static_cast<const QKeyEvent*>(event);
    if (key->key() != Qt::Key_F12 || !IsOwnWindow(m_console.windowHandle(), static_cast<const QWindow*>(watched)))
        return false;
    event->accept();
    if (!key->isAutoRepeat())
        m_stop();
    return true;
}

}  // namespace console
