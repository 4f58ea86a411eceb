#pragma once
// The parts of varnexctl's words that differ from system to system: how a
// port is named, why one may not open, what to check when it is missing,
// and the help's examples in the system's own shell.

#include <QString>

namespace ctl {

// The help of the ports command.
const char* PortsCommandHelp();
// The help of --port.
QString PortOptionHelp();
// The help's line for exit status 1, continued under its first line.
QString PortNotOpenedHelp();
// The help's examples, each line indented by two blanks.
QString HelpExamples();
// What to check when the port named is not there.
QString MissingPortHint();

}  // namespace ctl
