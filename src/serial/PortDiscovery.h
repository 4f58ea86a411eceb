#pragma once
// Finding the serial ports that can be opened now.

#include <QList>
#include <QString>

namespace serial {

struct PortEntry {
    QString name;      // shown in the port list (ttyUSB0, ttySIM1)
    QString location;  // the device path that opens it
};

// True when the device can be opened for reading and writing now; it is
// closed again at once and its line settings are not touched.
bool ProbePort(const QString& location);

// The serial devices the system reports and the ports published by
// simulators, each probed, in natural order of their names.
QList<PortEntry> DiscoverPorts();

}  // namespace serial
