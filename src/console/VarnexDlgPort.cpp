// The port list and the opening and closing of the port, and what the
// console shows when the port is lost and when it is back.

#include "console/VarnexDlg.h"

#include "console/ControlIds.h"
#include "console/PortListField.h"
#include "portlink/PortField.h"
#include "serial/PortName.h"

#include <QApplication>
#include <QComboBox>

namespace console {

// The list is made once here, with its first port picked, and kept current
// from then on: when the operator opens it, and whenever the link lists the
// ports (a device came or went, or each second while a lost port is
// awaited).
void CMainDlg::FillPortList()
{
    m_portField = new PortListField(m_cboPort);
    m_portField->Fill(serial::DiscoverPorts());
    m_title = windowTitle();
    connect(m_portField, &PortListField::AboutToDropDown, &m_link, &gripper::Link::RefreshPorts);
    connect(&m_link, &gripper::Link::PortsListed, m_portField, &PortListField::Update);
}

void CMainDlg::OnOpenPort()
{
    if (m_link.isOpen()) {
        m_session.Close();
        UpdateTitle();
        SetDlgItemText(IDC_OPEN_PORT, QStringLiteral("打开串口"));
        return;
    }

    const QString text = m_cboPort->currentText();
    const auto device = gripper::ResolvePortOrRemote(text, m_portField->ports());
    if (!device) {
        MessageBox(QStringLiteral("请选择串口号，或输入串口设备的路径（例如 %1）。").arg(serial::TypedPortExample()));
        return;
    }
    // A refusal ends the press here and is shown in the stop box.
    if (!m_session.Open(m_portField->EntryFor(text).value_or(serial::PortEntry{text, *device})))
        ShowBox(ui::BoxStyle::Warning, QApplication::applicationName(), QStringLiteral("cannot open serial port"));
    SetDlgItemText(IDC_OPEN_PORT, QStringLiteral("关闭串口"));
}

// The device under the open port went away. The session has held polling,
// as when the port is closed, so that no tick runs into the lost port, and
// the operator is told once. An awaited port is reopened by the link when it
// comes back; the window title says so meanwhile.
void CMainDlg::OnPortLost(const serial::PortProblem& problem, bool awaited)
{
    if (awaited)
        UpdateTitle();
    const QString lost = QStringLiteral("串口连接已断开：%1\n\n串口设备已不在了（USB 转串口适配器已拔出，或串口的另一端已关闭）。")
                             .arg(problem.DeviceAndReason());
    const QString next = awaited ? QStringLiteral("同一设备重新接上后，串口会自动重新打开，原先打开的周期状态随之恢复；"
                                                  "不再等待时请按“关闭串口”。")
                                 : QStringLiteral("周期状态已停止。请检查串口线或 USB 转串口适配器，"
                                                  "然后按“关闭串口”，再重新打开串口。");
    ShowBox(ui::BoxStyle::Warning, QApplication::applicationName(), lost + next);
}

// Reopened with the same settings and no message; the session resumes the
// polling that the loss held.
void CMainDlg::OnPortBack()
{
    UpdateTitle();
}

void CMainDlg::UpdateTitle()
{
    QString title = m_title;
    if (const auto awaited = m_link.awaitedPort())
        title = QStringLiteral("%1 - 串口 %2 已断开，等待重新连接").arg(m_title, awaited->name);
    else if (m_session.silent())
        title = QStringLiteral("%1 - 电路板 %2 无应答").arg(m_title).arg(m_link.boardId());
    else if (m_session.polling() == gripper::Session::Polling::Held)
        title = QStringLiteral("%1 - 周期状态已暂停").arg(m_title);
    if (!m_titleNote.isEmpty())
        title += QStringLiteral(" - ") + m_titleNote;
    setWindowTitle(title);
}

void CMainDlg::SetTitleNote(const QString& note)
{
    m_titleNote = note;
    UpdateTitle();
}

}  // namespace console
