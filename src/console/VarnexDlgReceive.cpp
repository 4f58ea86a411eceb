// The receive path: the values of decoded replies, and the traffic log.

#include "console/VarnexDlg.h"

#include "console/ControlIds.h"
#include "console/LogPane.h"
#include "protocol/ResponseDecoder.h"

#include <QCheckBox>

namespace console {

using namespace protocol;

void CMainDlg::HandleResponse(const DecodedResponse& response)
{
    if (const auto* limits = std::get_if<OpeningLimits>(&response)) {
        m_replyFields.WriteReply({{IDC_OPEN_MAX, limits->max}, {IDC_OPEN_MIN, limits->min}});
    } else if (const auto* status = std::get_if<GripperStatus>(&response)) {
        m_replyFields.WriteReply(
            {{IDC_OPENING, status->opening}, {IDC_STRAIN, status->strain}, {IDC_STRAIN_LIMIT, status->strainThreshold}});
    }
}

// Every byte received goes into the log while it is shown, in the form the
// hex box asks for when the byte is taken; the replies among the bytes are
// the link's to assemble.
void CMainDlg::OnBytesTaken(QByteArrayView input)
{
    if (!m_displayOn)
        return;
    for (const char c : input) {
        const auto b = static_cast<std::uint8_t>(c);
        if (m_chkHex->checkState() != Qt::Unchecked)
            m_formatter.AppendHex(m_strLog, b);
        else
            m_formatter.AppendCharacter(m_strLog, b);
        RefreshLog();
    }
}

void CMainDlg::OnClear()
{
    m_strLog.Clear();
    m_formatter.Reset();
    RefreshLog();
}

void CMainDlg::OnDisplay()
{
    m_displayOn = !m_displayOn;
    SetDlgItemText(IDC_DISPLAY, m_displayOn ? QStringLiteral("显示屏蔽") : QStringLiteral("显示打开"));
}

}  // namespace console
