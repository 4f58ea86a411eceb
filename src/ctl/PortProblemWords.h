#pragma once
// A serial device's trouble in plain English for stderr.

#include "serial/PortProblem.h"

#include <QString>

namespace ctl {

QString PortProblemWords(const serial::PortProblem& problem);

// The program that holds a port: "minicom (pid 1234)"; `program` may be
// empty when the system does not name it.
QString HolderWords(const QString& program, qint64 pid);

}  // namespace ctl
