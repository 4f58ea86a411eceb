// The serial ports Windows knows, as Qt lists them from the system's
// device database: no port is opened.

#include "serial/SystemPorts.h"

#include <QSerialPortInfo>

namespace serial {

QList<PortEntry> ListSystemPorts()
{
    QList<PortEntry> ports;
    for (const QSerialPortInfo& info : QSerialPortInfo::availablePorts()) {
        PortEntry entry;
        entry.name = info.portName();
        entry.location = info.portName();
        entry.manufacturer = info.manufacturer();
        entry.description = info.description();
        entry.serialNumber = info.serialNumber();
        ports.append(entry);
    }
    return ports;
}

}  // namespace serial
