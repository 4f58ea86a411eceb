// The port list and the opening and closing of the port.

#include "console/VarnexDlg.h"

#include "console/ControlIds.h"
#include "console/PortListField.h"
#include "serial/PortName.h"
#include "console/PortProblemText.h"

#include <QApplication>
#include <QComboBox>

// The list is made once here, with its first port picked, and kept current
// from then on: when the operator opens it, when a device comes or goes, and
// every second while a lost port is awaited.
void CMainDlg::FillPortList()
{
    m_portField = new PortListField(m_cboPort);
    m_portField->Fill(serial::DiscoverPorts());
    m_title = windowTitle();
    connect(m_portField, &PortListField::AboutToDropDown, this, &CMainDlg::RefreshPortList);
    connect(&m_portWatcher, &serial::PortWatcher::PortsChanged, this, &CMainDlg::RefreshPortList);
    m_awaitTimer.setInterval(1000);
    connect(&m_awaitTimer, &QTimer::timeout, this, &CMainDlg::RefreshPortList);
}

void CMainDlg::RefreshPortList()
{
    m_portField->Update(serial::DiscoverPorts());
    ReopenAwaitedPort();
}

void CMainDlg::OnOpenPort()
{
    if (m_portOpen) {
        StopAwaitingPort();
        KillTimer(TIMER_POLL);
        if (m_comm.GetPortOpen())
            m_comm.SetPortOpen(false);
        SetDlgItemText(IDC_OPEN_PORT, QStringLiteral("打开串口"));
        m_portOpen = false;
        return;
    }

    const QString text = m_cboPort->currentText();
    const auto device = serial::ResolvePortField(text, m_portField->ports());
    if (!device) {
        MessageBox(QStringLiteral("请选择串口号，或输入串口设备的路径（例如 /dev/ttyUSB0）。"));
        return;
    }
    if (m_comm.GetPortOpen())
        m_comm.SetPortOpen(false);
    try {
        m_comm.SetCommPort(*device);
        if (m_comm.GetPortOpen())
            ShowBox(BoxStyle::Warning, QApplication::applicationName(), QStringLiteral("cannot open serial port"));
        else
            m_comm.SetPortOpen(true);
        ApplyOpeningSettings();
    } catch (const serial::CommError&) {
        // A refused opening leaves no port open behind the 打开串口 caption.
        if (m_comm.GetPortOpen())
            m_comm.SetPortOpen(false);
        throw;
    }
    m_openedPort = m_portField->EntryFor(text).value_or(serial::PortEntry{text, *device});
    SetDlgItemText(IDC_OPEN_PORT, QStringLiteral("关闭串口"));
    m_portOpen = true;
    emit PortOpened();
}

// The opening's line settings, on a port that is open.
void CMainDlg::ApplyOpeningSettings()
{
    m_comm.SetSettings(QStringLiteral("115200,n,8,1"));
    m_comm.SetInputMode(1);
    m_comm.SetRThreshold(1);
    m_comm.SetInputLen(0);
    m_comm.GetInput();  // what came before this point is neither assembled nor logged
    ResetRxAssembler();
}

// The device under the open port went away. Polling is held, as when the
// port is closed, so that no tick runs into the lost port, and the operator
// is told once. A port that can be known again when it comes back (by its
// by-id path, its serial number, or the name a running simulator publishes
// it under) is awaited and reopened by itself; the window title says so
// meanwhile.
void CMainDlg::OnPortLost()
{
    const bool polling = isTimerRunning(TIMER_POLL);
    KillTimer(TIMER_POLL);
    const serial::PortEntry& port = m_openedPort;
    const bool known = serial::Recognisable(port);
    if (known && m_portOpen) {
        m_awaitedPort = port;
        m_pollWhenBack = polling;
        m_awaitTimer.start();
        setWindowTitle(QStringLiteral("%1 - 串口 %2 已断开，等待重新连接").arg(m_title, port.name));
    }
    const QString lost = QStringLiteral("串口连接已断开：%1\n\n串口设备已不在了（USB 转串口适配器已拔出，或串口的另一端已关闭）。")
                             .arg(m_comm.GetLostProblem().DeviceAndReason());
    const QString next = known ? QStringLiteral("同一设备重新接上后，串口会自动重新打开，原先打开的周期状态随之恢复；"
                                                "不再等待时请按“关闭串口”。")
                               : QStringLiteral("周期状态已停止。请检查串口线或 USB 转串口适配器，"
                                                "然后按“关闭串口”，再重新打开串口。");
    ShowBox(BoxStyle::Warning, QApplication::applicationName(), lost + next);
}

void CMainDlg::ReopenAwaitedPort()
{
    if (!m_awaitedPort)
        return;
    for (const serial::PortEntry& port : m_portField->ports()) {
        if (!serial::SameDevice(port, *m_awaitedPort))
            continue;
        try {
            m_comm.SetCommPort(port.location);
            m_comm.SetPortOpen(true);
            ApplyOpeningSettings();
        } catch (const serial::CommError&) {
            // Not ready yet (its permissions still being set, say): the next
            // change or the next second tries again.
            if (m_comm.GetPortOpen())
                m_comm.SetPortOpen(false);
            return;
        }
        const bool poll = m_pollWhenBack;
        m_openedPort = port;
        StopAwaitingPort();
        if (poll)
            SetTimer(TIMER_POLL, 200);
        emit PortOpened();
        return;
    }
}

void CMainDlg::StopAwaitingPort()
{
    m_awaitedPort.reset();
    m_pollWhenBack = false;
    m_awaitTimer.stop();
    setWindowTitle(m_title);
}
