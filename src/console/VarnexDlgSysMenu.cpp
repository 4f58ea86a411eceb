// The window menu with its About entry and the log-follow entry, and the
// About box.

#include "console/VarnexDlg.h"

#include "console/AboutDlg.h"
#include "console/ControlIds.h"
#include "console/LogPane.h"

#include <QContextMenuEvent>
#include <QWindow>

namespace console {

void CMainDlg::AddAboutEntry()
{
    m_sysMenu->AppendSeparator();
    m_sysMenu->AppendItem(IDM_ABOUTBOX, QStringLiteral("关于 Varnex(&A)..."));
}

// Off at start and for this run only: while it is on, every refresh of the
// log pane shows the end of the log.
void CMainDlg::AddLogFollowEntry()
{
    m_sysMenu->AppendTrailingCheckItem(IDM_LOGFOLLOW, QStringLiteral("日志跟随最新(&F)"));
}

void CMainDlg::OnSysCommand(unsigned nID)
{
    switch (SystemCommandOf(nID)) {
    case IDM_ABOUTBOX: {
        CAboutDlg about(this);
        about.exec();
        return;
    }
    case IDM_LOGFOLLOW:
        m_edtLog->SetFollowsEnd(!m_edtLog->followsEnd());
        m_sysMenu->SetChecked(IDM_LOGFOLLOW, m_edtLog->followsEnd());
        return;
    default:
        DefaultSysCommand(nID);
    }
}

void CMainDlg::DefaultSysCommand(unsigned nID)
{
    switch (SystemCommandOf(nID)) {
    case SC_MINIMIZE:
        showMinimized();
        break;
    case SC_MAXIMIZE:
        showMaximized();
        break;
    case SC_RESTORE:
        showNormal();
        break;
    case SC_MOVE:
        if (QWindow* window = windowHandle())
            window->startSystemMove();
        break;
    case SC_CLOSE:
        close();  // refused, as every close request is
        break;
    default:
        break;
    }
}

// A right-click on the dialog itself (not on a control that has a menu of
// its own) opens the window menu.
void CMainDlg::contextMenuEvent(QContextMenuEvent* event)
{
    m_sysMenu->Popup(event->globalPos());
}

// Where the system draws a window menu of its own and the console's entries
// are in it, their choice comes as a message of the system.
bool CMainDlg::nativeEvent(const QByteArray& eventType, void* message, qintptr* result)
{
    return m_sysMenu->TakeNativeMessage(eventType, message, result) || QDialog::nativeEvent(eventType, message, result);
}

}  // namespace console
