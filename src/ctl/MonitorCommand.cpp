// monitor: every frame that arrives, decoded, one line each.

#include "Failure.h"
#include "Session.h"

namespace ctl {

int RunMonitor(Session&)
{
    throw Failure(kExitUsage, QStringLiteral("monitor is not there yet"));
}

}  // namespace ctl
