// ports: the ports the console would list, one a line, with what is known
// of each, and the ports other programs hold, with their holder.

#include "ctl/ExitCode.h"
#include "serial/PortDiscovery.h"
#include "ctl/PortProblemWords.h"
#include "ctl/CommandContext.h"

namespace ctl {

namespace {

FieldValue Known(const QString& text)
{
    if (text.isEmpty())
        return {};
    return text.toStdString();
}

}  // namespace

int RunPorts(const CtlRequest&, RecordWriter& out)
{
    for (const serial::PortEntry& port : serial::DiscoverPortsWithHeld()) {
        out.Write({
            {"name", port.name.toStdString(), false},
            {"device", port.location.toStdString(), false},
            {"by_id", Known(port.byIdPath)},
            {"manufacturer", Known(port.manufacturer)},
            {"product", Known(port.description)},
            {"serial_number", Known(port.serialNumber)},
            {"simulator", port.published ? FieldValue{std::string("yes")} : FieldValue{}},
            {"held_by", port.holder ? FieldValue{HolderWords(port.holder->program, port.holder->pid).toStdString()}
                                    : FieldValue{}},
        });
    }
    return kExitDone;
}

}  // namespace ctl
