#include "ctl/PortChoice.h"

#include "ctl/Failure.h"
#include "serial/PortDiscovery.h"
#include "portlink/PortField.h"

#include <QStringList>

#include <cstdio>

namespace ctl {

QString ChoosePort(const QString& typed)
{
    if (!typed.isEmpty()) {
        // Simulator ports are found by name without asking the system for
        // its serial devices, which is the slow part of a listing.
        const auto device = gripper::ResolvePortOrRemote(typed, {});
        if (!device)
            throw Failure(kExitPortNotOpened, QStringLiteral("--port %1 names no port").arg(typed));
        return *device;
    }

    const QList<serial::PortEntry> ports = serial::DiscoverPorts();
    if (ports.isEmpty())
        throw Failure(kExitPortNotOpened, QStringLiteral("no serial port found; plug in the adapter or give --port"));
    if (ports.size() > 1) {
        QStringList names;
        for (const serial::PortEntry& port : ports)
            names << port.name;
        throw Failure(kExitUsage,
                      QStringLiteral("several ports are listed (%1): choose one with --port").arg(names.join(", ")));
    }
    std::fprintf(stderr, "varnexctl: using port %s (%s)\n", qPrintable(ports.front().name),
                 qPrintable(ports.front().location));
    return ports.front().location;
}

}  // namespace ctl
