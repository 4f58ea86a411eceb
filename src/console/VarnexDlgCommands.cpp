// The command side of the console: the board address, and the eight command
// buttons with their checks; the session builds and sends the frames.

#include "console/VarnexDlg.h"

#include "console/ControlIds.h"
#include "protocol/FieldNumber.h"
#include "protocol/FieldText.h"
#include "protocol/CommandLimits.h"
#include "protocol/Protocol.h"
#include "serial/CommError.h"

namespace console {

using namespace protocol;

namespace {

constexpr char kSpeedMessage[] = "速度输入有误，请重新输入（有效数据范围：1至1000）!!!";
constexpr char kForceMessage[] = "力控阈值输入有误，请重新输入（有效数据范围：0至1000）!!!";
constexpr char kMaxMessage[] = "张口MAX输入有误，请重新输入（有效数据范围：-800至12600）!!!";
constexpr char kMinMessage[] = "张口MIN输入有误，请重新输入（有效数据范围：-800至12600）!!!";
constexpr char kMinNotBelowMaxMessage[] = "张口MIN超过MAX，请重新输入确保MAX值大于MIN值!!!";

// A number from what a field shows, full-width digits and signs read as
// their ASCII forms.
int ReadNumber(const QString& text)
{
    return ReadFieldNumber(NormaliseFieldText(text.toStdString()));
}

}  // namespace

CMainDlg::BoardAddress CMainDlg::ReadBoardId()
{
    const int value = ReadNumber(GetDlgItemText(IDC_BOARD_ID));
    if (!kBoardIdRange.Contains(value)) {
        // Corrected before the warning shows, so that a polling tick that
        // comes while it is open finds a valid address and warns no more.
        SetDlgItemText(IDC_BOARD_ID, QString::number(BOARD_ID_DEFAULT));
        return {BOARD_ID_DEFAULT, QStringLiteral("ID号输入异常，将使用默认值!!!")};
    }
    if (value == BOARD_ID_BROADCAST) {
        if (m_broadcastWarned)
            return {BOARD_ID_BROADCAST, QString()};
        // Set first: a tick during the warning must not warn again.
        m_broadcastWarned = true;
        return {BOARD_ID_BROADCAST, QStringLiteral("将使用广播地址!!!")};
    }
    m_broadcastWarned = false;
    return {static_cast<std::uint8_t>(value), QString()};
}

void CMainDlg::WarnAbout(const BoardAddress& address)
{
    if (!address.warning.isEmpty())
        MessageBox(address.warning);
}

std::uint8_t CMainDlg::GetBoardId()
{
    const BoardAddress address = ReadBoardId();
    WarnAbout(address);
    return address.id;
}

// The frame is built once the address is known (after its warning), so a
// tick that sends its own frame while the warning is open leaves this one
// intact; a refusal of the line ends the handler.
void CMainDlg::SendCommand(std::uint8_t code, const std::vector<int>& payload)
{
    const std::uint8_t board = GetBoardId();
    m_session.Send(board, code, payload);
}

bool CMainDlg::ReadChecked(int id, ValueRange range, const char* message, int* value)
{
    *value = ReadNumber(GetDlgItemText(id));
    if (range.Contains(*value))
        return true;
    MessageBox(QString::fromUtf8(message));
    return false;
}

void CMainDlg::OnRelease()
{
    int speed = 0;
    if (ReadChecked(IDC_SPEED, kSpeedRange, kSpeedMessage, &speed))
        SendCommand(CMD_RELEASE, {speed});
}

// Both grabs read the force threshold first, while the frame carries the
// speed first.
void CMainDlg::SendGrab(std::uint8_t code)
{
    int force = 0;
    int speed = 0;
    if (ReadChecked(IDC_FORCE_LIMIT, kForceRange, kForceMessage, &force)
        && ReadChecked(IDC_SPEED, kSpeedRange, kSpeedMessage, &speed))
        SendCommand(code, {speed, force});
}

void CMainDlg::OnGrab()
{
    SendGrab(CMD_GRAB);
}

void CMainDlg::OnGrabHold()
{
    SendGrab(CMD_GRAB_HOLD);
}

void CMainDlg::OnSetOpening()
{
    int max = 0;
    int min = 0;
    if (!ReadChecked(IDC_OPEN_MAX, kOpeningRange, kMaxMessage, &max)
        || !ReadChecked(IDC_OPEN_MIN, kOpeningRange, kMinMessage, &min))
        return;
    if (min >= max) {
        MessageBox(QString::fromUtf8(kMinNotBelowMaxMessage));
        return;
    }
    SendCommand(CMD_SET_OPENING, {max, min});
}

void CMainDlg::OnReadOpening()
{
    SendCommand(CMD_READ_OPENING, {});
}

void CMainDlg::OnSaveParams()
{
    SendCommand(CMD_SAVE_PARAMS, {});
}

// The stop waits for no box: it goes out to the address the rule gives, and
// the address warning follows it, also when the line refuses the stop (and
// then comes before the refusal).
void CMainDlg::OnEStop()
{
    const BoardAddress address = ReadBoardId();
    try {
        m_session.Send(address.id, CMD_ESTOP);
    } catch (const serial::CommError&) {
        WarnAbout(address);
        throw;
    }
    WarnAbout(address);
}

void CMainDlg::OnZeroCal()
{
    SendCommand(CMD_ZERO_CAL, {});
}

}  // namespace console
