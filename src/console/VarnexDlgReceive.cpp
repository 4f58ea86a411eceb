// The receive path: assembling and decoding replies, and the traffic log.

#include "console/VarnexDlg.h"

#include "console/ControlIds.h"
#include "protocol/FrameAssembler.h"
#include "console/LogPane.h"
#include "protocol/ResponseDecoder.h"

#include <QCheckBox>

using namespace protocol;

FeedResult CMainDlg::FeedRxByte(std::uint8_t b)
{
    const FeedResult result = m_rxAssembler.Feed(m_boardId, b);
    if (result != FeedResult::Pending)
        emit FrameEnded(result);
    if (result == FeedResult::FrameGood) {
        m_replyWatch.ReplyCame();
        HandleResponse();
    }
    return result;
}

void CMainDlg::ResetRxAssembler()
{
    m_rxAssembler.Reset();
}

void CMainDlg::HandleResponse()
{
    const DecodedResponse response = DecodeResponse(m_rxAssembler.frame());
    emit ReplyDecoded(m_rxAssembler.frame()[2], m_rxAssembler.frame()[4], response);
    if (const auto* limits = std::get_if<OpeningLimits>(&response)) {
        m_replyFields.WriteReply({{IDC_OPEN_MAX, limits->max}, {IDC_OPEN_MIN, limits->min}});
    } else if (const auto* status = std::get_if<GripperStatus>(&response)) {
        m_replyFields.WriteReply(
            {{IDC_OPENING, status->opening}, {IDC_STRAIN, status->strain}, {IDC_STRAIN_LIMIT, status->strainThreshold}});
    }
}

void CMainDlg::OnCommEvent()
{
    const CMSComm::CommEvent event = m_comm.GetCommEvent();
    if (event == CMSComm::CommEvent::PortLost) {
        OnPortLost();
        return;
    }
    if (event != CMSComm::CommEvent::Receive)
        return;

    // Every waiting byte, however many: none is left behind.
    const QByteArray input = m_comm.GetInput();
    emit BytesReceived(input);
    for (const char c : input) {
        const auto b = static_cast<std::uint8_t>(c);
        FeedRxByte(b);
        if (!m_displayOn)
            continue;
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
