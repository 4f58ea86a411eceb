#include "SystemMenu.h"

#include <QAction>
#include <QKeySequence>
#include <QWidget>

SystemMenu::SystemMenu(QWidget* window) : QObject(window), m_window(window)
{
    AppendItem(SC_RESTORE, QStringLiteral("还原(&R)"));
    AppendItem(SC_MOVE, QStringLiteral("移动(&M)"));
    AppendItem(SC_MINIMIZE, QStringLiteral("最小化(&N)"));
    AppendItem(SC_MAXIMIZE, QStringLiteral("最大化(&X)"));
    AppendSeparator();
    AppendItem(SC_CLOSE, QStringLiteral("关闭(&C)"));
    m_menu.actions().constLast()->setShortcut(QKeySequence(QStringLiteral("Alt+F4")));
    m_menu.actions().constLast()->setShortcutVisibleInContextMenu(true);
}

void SystemMenu::AppendSeparator()
{
    m_menu.addSeparator();
}

void SystemMenu::AppendItem(unsigned id, const QString& text)
{
    QAction* action = m_menu.addAction(text);
    connect(action, &QAction::triggered, this, [this, id] { emit Command(id); });
    action->setData(id);
}

void SystemMenu::UpdateEntries()
{
    const Qt::WindowStates state = m_window->windowState();
    const bool normal = !(state & (Qt::WindowMinimized | Qt::WindowMaximized));
    const bool fixedSize = m_window->minimumSize() == m_window->maximumSize();
    for (QAction* action : m_menu.actions()) {
        switch (action->data().toUInt()) {
        case SC_RESTORE:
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
