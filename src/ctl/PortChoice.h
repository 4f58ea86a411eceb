#pragma once
// Which device varnexctl opens: the one --port names, or the only port
// listed when --port is left out.

#include <QString>

namespace ctl {

// Throws Failure: kExitPortNotOpened when --port names nothing or no port
// is listed; kExitUsage when several are listed and none was named. A port
// picked on its own is named on stderr.
QString ChoosePort(const QString& typed);

}  // namespace ctl
