#pragma once
// The console's words for what went wrong with the serial port.

#include "serial/CommError.h"
#include "serial/PortProblem.h"

#include <QString>

namespace console {

// The text of the stop box for a device that could not be opened or used.
QString PortProblemText(const serial::PortProblem& problem);

// The text of the stop box for any refusal of the serial control.
QString CommErrorText(const serial::CommError& error);

}  // namespace console
