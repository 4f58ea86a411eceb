// Status polling: the poll button and the session's ticks.

#include "console/VarnexDlg.h"

#include "console/ControlIds.h"
#include "protocol/LineConstants.h"
#include "protocol/Protocol.h"

namespace console {

void CMainDlg::SendStatusRequest()
{
    SendCommand(protocol::CMD_READ_STATUS, {});
    if (m_session.silent())
        UpdateTitle();  // names the board asked now
}

// Each press asks for the status first; when that send is refused the press
// ends there and polling stays as it was.
void CMainDlg::OnPoll()
{
    SendStatusRequest();
    if (!isPolling()) {
        m_session.StartPolling(protocol::kPollPeriodMs);
        SetDlgItemText(IDC_POLL, QStringLiteral("关闭周期状态"));
    } else {
        m_session.StopPolling();
        SetDlgItemText(IDC_POLL, QStringLiteral("打开周期状态"));
    }
}

void CMainDlg::OnTimer(unsigned id)
{
    if (id != TIMER_POLL)
        return;
    SendStatusRequest();
}

}  // namespace console
