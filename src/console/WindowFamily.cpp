#include "console/WindowFamily.h"

#include <QApplication>
#include <QWidget>
#include <QWindow>

namespace console {

namespace {

bool IsPopup(const QWindow* window)
{
    return window->type() == Qt::Popup || window->type() == Qt::ToolTip;
}

}  // namespace

bool IsOwnWindow(const QWindow* owner, const QWindow* window)
{
    if (!owner || !window)
        return false;
    if (window == owner || owner->isAncestorOf(window, QWindow::IncludeTransients))
        return true;
    // A popup without a parent belongs to the window it was opened from:
    // Qt leaves the activation there for as long as popups are open.
    const QWindow* root = window;
    while (const QWindow* up = root->parent(QWindow::IncludeTransients))
        root = up;
    if (!IsPopup(root))
        return false;
    const QWidget* active = QApplication::activeWindow();
    const QWindow* openedFrom = active ? active->windowHandle() : nullptr;
    return openedFrom && openedFrom != root
           && (openedFrom == owner || owner->isAncestorOf(openedFrom, QWindow::IncludeTransients));
}

void ClosePopupsNotOf(const QWindow* keep)
{
    while (QWidget* popup = QApplication::activePopupWidget()) {
        if (IsOwnWindow(keep, popup->windowHandle()))
            return;
        popup->close();
        // As Qt does with a popup that refuses to close.
        if (QApplication::activePopupWidget() == popup)
            popup->hide();
    }
}

}  // namespace console
