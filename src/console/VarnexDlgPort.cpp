// The port list and the opening and closing of the port.

#include "VarnexDlg.h"

#include "ControlIds.h"
#include "PortName.h"

#include <QApplication>
#include <QComboBox>

void CMainDlg::FillPortList()
{
    m_cboPort->clear();
    m_listedPorts = serial::DiscoverPorts();
    for (const serial::PortEntry& port : m_listedPorts)
        m_cboPort->addItem(port.name);
    if (m_listedPorts.isEmpty())
        m_cboPort->setEditText(QString());
    else
        m_cboPort->setCurrentIndex(0);
}

void CMainDlg::OnOpenPort()
{
    if (m_portOpen) {
        KillTimer(TIMER_POLL);
        if (m_comm.GetPortOpen())
            m_comm.SetPortOpen(false);
        SetDlgItemText(IDC_OPEN_PORT, QStringLiteral("打开串口"));
        m_portOpen = false;
        return;
    }

    const auto device = serial::ResolvePortField(m_cboPort->currentText(), m_listedPorts);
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
        m_comm.SetSettings(QStringLiteral("115200,n,8,1"));
        m_comm.SetInputMode(1);
        m_comm.SetRThreshold(1);
        m_comm.SetInputLen(0);
        m_comm.GetInput();  // what came before this point is neither assembled nor logged
        ResetRxAssembler();
    } catch (const serial::CommError&) {
        // A refused opening leaves no port open behind the 打开串口 caption.
        if (m_comm.GetPortOpen())
            m_comm.SetPortOpen(false);
        throw;
    }
    SetDlgItemText(IDC_OPEN_PORT, QStringLiteral("关闭串口"));
    m_portOpen = true;
    emit PortOpened();
}
