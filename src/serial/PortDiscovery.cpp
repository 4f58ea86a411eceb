#include "PortDiscovery.h"

#include "NaturalOrder.h"
#include "PublishedPorts.h"

#include <QFile>
#include <QSerialPortInfo>

#include <algorithm>
#include <fcntl.h>
#include <unistd.h>

namespace serial {

bool ProbePort(const QString& location)
{
    const int fd = ::open(QFile::encodeName(location).constData(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    ::close(fd);
    return true;
}

QList<PortEntry> DiscoverPorts()
{
    QList<PortEntry> candidates;
    for (const QSerialPortInfo& info : QSerialPortInfo::availablePorts())
        candidates.append({info.portName(), info.systemLocation()});
    for (const PublishedPort& port : ListPublishedPorts())
        candidates.append({QString::fromStdString(port.name), QString::fromStdString(port.location)});

    QList<PortEntry> ports;
    for (const PortEntry& entry : candidates) {
        if (ProbePort(entry.location))
            ports.append(entry);
    }
    std::sort(ports.begin(), ports.end(), [](const PortEntry& a, const PortEntry& b) {
        return NaturalLess(a.name.toStdString(), b.name.toStdString());
    });
    return ports;
}

}  // namespace serial
