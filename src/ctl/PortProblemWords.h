#pragma once
// A serial device's trouble in plain English for stderr.

#include "serial/PortProblem.h"

#include <QString>

namespace ctl {

QString PortProblemWords(const serial::PortProblem& problem);

}  // namespace ctl
