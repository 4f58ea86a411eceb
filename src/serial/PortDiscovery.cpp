/*
 * Gathers the system's serial devices and the simulators' published ports into one list, tags each
 * with any lock holder, and sorts the list in natural name order. DiscoverPorts then drops the
 * held ports; SameDevice and Recognisable use the stable identifiers.
 */
#include "serial/PortDiscovery.h"

#include "portdir/PublishedPorts.h"
#include "serial/NaturalOrder.h"
#include "serial/PortLocks.h"
#include "serial/SystemPorts.h"

#include <algorithm>

namespace serial {

bool SameDevice(const PortEntry& a, const PortEntry& b)
{
    // A published port matches only another published port with the same link, never a system
    // port.
    if (a.published || b.published)
        return a.published && b.published && a.location == b.location;
    if (!a.byIdPath.isEmpty() && a.byIdPath == b.byIdPath)
        return true;
    // Neither identifier present means no match, even between identical entries.
    return !a.serialNumber.isEmpty() && a.serialNumber == b.serialNumber;
}

bool Recognisable(const PortEntry& port)
{
    return port.published || !port.byIdPath.isEmpty() || !port.serialNumber.isEmpty();
}

QList<PortEntry> DiscoverPortsWithHeld()
{
    QList<PortEntry> ports = ListSystemPorts();
    for (const portdir::PublishedPort& port : portdir::ListPublishedPorts()) {
        PortEntry entry{QString::fromStdString(port.name), QString::fromStdString(port.location)};
        entry.published = true;
        ports.append(entry);
    }
    // Each port is checked for a lock by its location, the path that opens it.
    for (PortEntry& entry : ports)
        entry.holder = FindLockHolder(entry.location);
    // Names are sorted with NaturalLess, so ttyS2 comes before ttyS10.
    std::sort(ports.begin(), ports.end(), [](const PortEntry& a, const PortEntry& b) {
        return NaturalLess(a.name.toStdString(), b.name.toStdString());
    });
    return ports;
}

QList<PortEntry> DiscoverPorts()
{
    QList<PortEntry> ports = DiscoverPortsWithHeld();
    ports.removeIf([](const PortEntry& port) { return port.holder.has_value(); });
    return ports;
}

}  // namespace serial
