#include "serial/posix/QtPortOpening.h"

#include "serial/DevicePath.h"
#include "serial/PortDiagnosis.h"

namespace serial {

std::optional<PortProblem> OpenThroughQt(QSerialPort& port, const QString& device, QString* target)
{
    // The real device, not a link to it: its name is short and the same
    // whichever link led to it, which is what the lock beside it is named
    // after.
    *target = RealDevicePath(device);
    // QSerialPort would take over a lock it cannot read as its own, even one
    // whose program still runs, so another program's lock is honoured here.
    if (auto held = DiagnoseLock(device, *target))
        return held;
    port.setPortName(*target);
    if (!port.open(QIODevice::ReadWrite))
        return DiagnoseOpenFailure(device, *target, port.error(), port.errorString());
    return std::nullopt;
}

std::optional<QString> ApplyLineSettings(QSerialPort& port, const LineSettings& settings)
{
    const bool ok = port.setBaudRate(settings.baudRate) && port.setParity(settings.parity)
                    && port.setDataBits(settings.dataBits) && port.setStopBits(settings.stopBits)
                    && port.setFlowControl(QSerialPort::NoFlowControl);
    if (!ok)
        return port.errorString();
    return std::nullopt;
}

}  // namespace serial
