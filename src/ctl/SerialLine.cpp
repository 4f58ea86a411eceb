#include "ctl/SerialLine.h"

#include "ctl/Failure.h"
#include "ctl/PortProblemWords.h"
#include "protocol/LineConstants.h"
#include "serial/DevicePath.h"
#include "serial/LineSettings.h"
#include "serial/PortDiagnosis.h"

namespace ctl {

SerialLine::SerialLine(const QString& device) : m_device(device), m_target(serial::RealDevicePath(device))
{
    // The real device, so that its lock is the one every other program takes.
    // Another program's lock is honoured before QSerialPort could take it over.
    if (const auto held = serial::DiagnoseLock(device, m_target))
        throw Failure(kExitPortNotOpened, PortProblemWords(*held));
    m_port.setPortName(m_target);
    if (!m_port.open(QIODevice::ReadWrite))
        throw Failure(kExitPortNotOpened, PortProblemWords(serial::DiagnoseOpenFailure(
                                              device, m_target, m_port.error(), m_port.errorString())));
    const serial::LineSettings line = *serial::ParseLineSettings(QString::fromLatin1(protocol::kLineSettings));
    const bool ok = m_port.setBaudRate(line.baudRate) && m_port.setDataBits(line.dataBits)
                    && m_port.setParity(line.parity) && m_port.setStopBits(line.stopBits)
                    && m_port.setFlowControl(QSerialPort::NoFlowControl);
    if (!ok) {
        const QString reason = m_port.errorString();
        m_port.close();
        throw Failure(kExitPortNotOpened, QStringLiteral("%1: the line settings were refused: %2").arg(device, reason));
    }
}

void SerialLine::ThrowLost(const QString& reason)
{
    throw Failure(kExitPortLost, PortProblemWords(serial::DiagnoseLoss(m_device, m_target, reason)));
}

}  // namespace ctl
