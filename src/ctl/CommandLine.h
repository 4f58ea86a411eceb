#pragma once
// Reading varnexctl's command line into a checked request. Every value is
// checked here, before any port is opened, so that a refused value never
// sends anything.

#include "ctl/CtlRequest.h"

#include <QStringList>

namespace ctl {

struct ParsedCommandLine {
    enum class Kind { Run, Help, Version };
    Kind kind = Kind::Run;
    CtlRequest request;
};

// Throws Failure with kExitUsage, naming the option and its range.
ParsedCommandLine ParseCommandLine(const QStringList& arguments);

}  // namespace ctl
