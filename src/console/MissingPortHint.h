#pragma once
// What the console tells the operator to check when the port typed or
// picked is not there: each system has its own place that lists its ports.

#include <QString>

namespace console {

// A paragraph for the stop box, or nothing where the system's reason says
// enough.
QString MissingPortHint();

}  // namespace console
