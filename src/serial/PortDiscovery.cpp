#include "serial/PortDiscovery.h"

#include "serial/NaturalOrder.h"
#include "serial/PortLocks.h"
#include "serial/PublishedPorts.h"
#include "serial/SystemPorts.h"

#include <algorithm>

namespace serial {

bool SameDevice(const PortEntry& a, const PortEntry& b)
{
    if (a.published || b.published)
        return a.published && b.published && a.location == b.location;
    if (!a.byIdPath.isEmpty() && a.byIdPath == b.byIdPath)
        return true;
    return !a.serialNumber.isEmpty() && a.serialNumber == b.serialNumber;
}

QList<PortEntry> DiscoverPorts()
{
    QList<PortEntry> ports;
    for (const PortEntry& entry : ListSystemPorts()) {
        if (!HeldByAnotherProgram(entry.location))
            ports.append(entry);
    }
    for (const PublishedPort& port : ListPublishedPorts()) {
        PortEntry entry{QString::fromStdString(port.name), QString::fromStdString(port.location)};
        entry.published = true;
        if (!HeldByAnotherProgram(entry.location))
            ports.append(entry);
    }
    std::sort(ports.begin(), ports.end(), [](const PortEntry& a, const PortEntry& b) {
        return NaturalLess(a.name.toStdString(), b.name.toStdString());
    });
    return ports;
}

}  // namespace serial
