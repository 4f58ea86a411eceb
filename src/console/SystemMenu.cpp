/*
 * Builds the window menu from QActions whose data is the system command id, and turns every choice
 * in it into the Command signal. Ordinary entries go before the first trailing check item and
 * trailing ones after it; Item finds entries by id. An application-wide event filter catches
 * Alt+Space for any widget of the window and opens the menu at the window's corner, and Popup
 * first greys out what the window's state rules out. Native window messages go on to a
 * NativeWindowMenu made at construction.
 */
#include "console/SystemMenu.h"

#include "console/NativeWindowMenu.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QKeySequence>
#include <QWidget>

namespace console {

namespace {

bool IsAltSpace(const QEvent* event)
{
    // ShortcutOverride is caught too, since shortcuts are matched from it before the key press
    // arrives.
    if (event->type() != QEvent::KeyPress && event->type() != QEvent::ShortcutOverride)
        return false;
    const auto* key = static_cast<const QKeyEvent*>(event);
    return key->key() == Qt::Key_Space && (key->modifiers() & Qt::AltModifier);
}

}  // namespace

SystemMenu::SystemMenu(QWidget* window) : QObject(window), m_window(window)
{
    // With no trailing item yet, inserting before a null action appends, so these entries keep
    // their order.
    AppendItem(SC_RESTORE, QStringLiteral("还原(&R)"));
    AppendItem(SC_MOVE, QStringLiteral("移动(&M)"));
    AppendItem(SC_MINIMIZE, QStringLiteral("最小化(&N)"));
    AppendItem(SC_MAXIMIZE, QStringLiteral("最大化(&X)"));
    AppendSeparator();
    AppendItem(SC_CLOSE, QStringLiteral("关闭(&C)"));
    // Close shows Alt+F4 beside it in the menu.
    Item(SC_CLOSE)->setShortcut(QKeySequence(QStringLiteral("Alt+F4")));
    Item(SC_CLOSE)->setShortcutVisibleInContextMenu(true);
    // Seen before any control of the window sees the key, and before the
    // shortcuts, which only match in the active window.
    qApp->installEventFilter(this);
    m_native = new NativeWindowMenu(*this, window);
}

bool SystemMenu::TakeNativeMessage(const QByteArray& type, void* message, qintptr* result)
{
    return m_native->TakeMessage(type, message, result);
}

void SystemMenu::AppendSeparator()
{
    m_menu.insertSeparator(m_firstTrailing);
}

void SystemMenu::AppendItem(unsigned id, const QString& text)
{
    m_menu.insertAction(m_firstTrailing, AddAction(id, text));
}

void SystemMenu::AppendTrailingCheckItem(unsigned id, const QString& text)
{
    // Only the first trailing item is recorded: later ones go to the end after it, and ordinary
    // entries still go before it.
    QAction* action = AddAction(id, text);
    action->setCheckable(true);
    m_menu.addAction(action);
    if (!m_firstTrailing)
        m_firstTrailing = action;
}

QAction* SystemMenu::AddAction(unsigned id, const QString& text)
{
    auto* action = new QAction(text, &m_menu);
    action->setData(id);
    connect(action, &QAction::triggered, this, [this, id] { emit Command(id); });
    return action;
}

void SystemMenu::SetChecked(unsigned id, bool checked)
{
    if (QAction* action = Item(id))
        action->setChecked(checked);
}

QAction* SystemMenu::Item(unsigned id) const
{
    for (QAction* action : m_menu.actions()) {
        // Separators are skipped because their empty data reads as 0.
        if (!action->isSeparator() && action->data().toUInt() == id)
            return action;
    }
    return nullptr;
}

void SystemMenu::UpdateEntries()
{
    const Qt::WindowStates state = m_window->windowState();
    const bool normal = !(state & (Qt::WindowMinimized | Qt::WindowMaximized));
    // A window whose minimum and maximum sizes are equal cannot be maximized.
    const bool fixedSize = m_window->minimumSize() == m_window->maximumSize();
    for (QAction* action : m_menu.actions()) {
        switch (action->data().toUInt()) {
        case SC_RESTORE:
            // Restore applies only to a minimized or maximized window.
            action->setEnabled(!normal);
            break;
        case SC_MOVE:
            action->setEnabled(!(state & (Qt::WindowMinimized | Qt::WindowMaximized)));
            break;
        case SC_MINIMIZE:
            action->setEnabled(!(state & Qt::WindowMinimized));
            break;
        case SC_MAXIMIZE:
            action->setEnabled(!(state & Qt::WindowMaximized) && !fixedSize);
            break;
        // Close and appended entries are never greyed.
        default:
            break;
        }
    }
}

void SystemMenu::Popup(const QPoint& globalPos)
{
    UpdateEntries();
    m_menu.popup(globalPos);
}

// Alt+Space aimed at the window or any control in it: claimed before the
// shortcuts are tried, and taken here instead of by the control.
bool SystemMenu::eventFilter(QObject* watched, QEvent* event)
{
    if (!IsAltSpace(event))
        return false;
    auto* widget = qobject_cast<QWidget*>(watched);
    // Alt+Space in another top-level window passes through.
    if (!widget || widget->window() != m_window)
        return false;
    event->accept();
    // Both event kinds are claimed, but only a first press opens the menu: the repeats of a held
    // key do not reopen it, and the menu is placed at the window's top-left.
    if (event->type() == QEvent::KeyPress && !static_cast<QKeyEvent*>(event)->isAutoRepeat())
        Popup(m_window->mapToGlobal(QPoint(0, 0)));
    return true;
}

}  // namespace console
