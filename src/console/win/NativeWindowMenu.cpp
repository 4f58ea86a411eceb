// The console's entries in Windows' own window menu. Qt opens that menu for
// Alt+Space without telling the window first, so the entries are kept filled
// in at all times: whenever one of them changes (text, check mark, greying),
// one is added, and whenever Qt makes the window anew (it does when the
// window's flags change), which gives it a fresh menu.

#include "console/NativeWindowMenu.h"

#include "console/SystemMenu.h"

#include <QAction>
#include <QEvent>
#include <QGuiApplication>
#include <QMenu>
#include <QWidget>

// After the console's headers: windows.h defines the standard commands
// (SC_MOVE, ...) as macros of the same values.
#include <windows.h>

namespace console {

namespace {

// The standard entries, which Windows' menu has of its own.
bool IsStandard(unsigned id)
{
    const unsigned command = SystemCommandOf(id);
    return command == SC_RESTORE || command == SC_MOVE || command == SC_MINIMIZE || command == SC_MAXIMIZE
           || command == SC_CLOSE;
}

}  // namespace

struct NativeWindowMenu::Native : QObject {
    SystemMenu& menu;
    QWidget* window;
    HWND filledFor = nullptr;
    int systemCount = 0;  // the entries of the system's own, in the menu filled last

    Native(SystemMenu& m, QWidget* w) : menu(m), window(w)
    {
        window->installEventFilter(this);
        menu.menu().installEventFilter(this);
        Fill();
    }

    // Null while Qt has not made the window.
    HWND Handle() const { return reinterpret_cast<HWND>(window->internalWinId()); }

    // The console's entries after the system's own, a separator first.
    void Fill()
    {
        const HWND handle = Handle();
        const HMENU native = handle ? GetSystemMenu(handle, FALSE) : nullptr;
        if (!native)
            return;
        if (handle != filledFor) {
            filledFor = handle;
            systemCount = GetMenuItemCount(native);
        }
        while (GetMenuItemCount(native) > systemCount)
            DeleteMenu(native, static_cast<UINT>(systemCount), MF_BYPOSITION);
        bool separatorPending = true;
        for (QAction* action : menu.menu().actions()) {
            if (action->isSeparator()) {
                separatorPending = true;
                continue;
            }
            const unsigned id = action->data().toUInt();
            if (IsStandard(id))
                continue;
            if (separatorPending)
                AppendMenuW(native, MF_SEPARATOR, 0, nullptr);
            separatorPending = false;
            UINT flags = MF_STRING;
            if (action->isCheckable() && action->isChecked())
                flags |= MF_CHECKED;
            if (!action->isEnabled())
                flags |= MF_GRAYED;
            AppendMenuW(native, flags, id, reinterpret_cast<const wchar_t*>(action->text().utf16()));
        }
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::WinIdChange:
        case QEvent::ActionAdded:
        case QEvent::ActionChanged:
        case QEvent::ActionRemoved:
            // Once the change is complete (an action is added to the menu's
            // list after its event, say).
            QMetaObject::invokeMethod(this, &Native::Fill, Qt::QueuedConnection);
            break;
        default:
            break;
        }
        return QObject::eventFilter(watched, event);
    }
};

NativeWindowMenu::NativeWindowMenu(SystemMenu& menu, QWidget* window) : QObject(window)
{
    // Only Qt's Windows platform has a native window with a menu (not the
    // offscreen one, say).
    if (QGuiApplication::platformName() == QLatin1String("windows"))
        m_native = std::make_unique<Native>(menu, window);
}

NativeWindowMenu::~NativeWindowMenu() = default;

bool NativeWindowMenu::TakeMessage(const QByteArray& type, void* message, qintptr* result)
{
    if (!m_native || type != "windows_generic_MSG")
        return false;
    const MSG* msg = static_cast<const MSG*>(message);
    if (msg->message != WM_SYSCOMMAND)
        return false;
    const unsigned id = SystemCommandOf(static_cast<unsigned>(msg->wParam));
    QAction* action = IsStandard(id) ? nullptr : m_native->menu.Item(id);
    if (!action)
        return false;
    action->trigger();
    *result = 0;
    return true;
}

}  // namespace console
