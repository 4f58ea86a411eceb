#pragma once
// varnexctl from its arguments to its exit status.

#include <QStringList>

namespace ctl {

// Carries out the command line; messages go to stderr, results to stdout.
int RunCtl(const QStringList& arguments);

}  // namespace ctl
