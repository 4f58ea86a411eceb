// ports: the ports the console would list, one a line.

#include "ExitCode.h"
#include "PortDiscovery.h"
#include "Session.h"

namespace ctl {

int RunPorts(const CtlRequest&, RecordWriter& out)
{
    for (const serial::PortEntry& port : serial::DiscoverPorts()) {
        out.Write({
            {"name", port.name.toStdString(), false},
            {"device", port.location.toStdString(), false},
        });
    }
    return kExitDone;
}

}  // namespace ctl
