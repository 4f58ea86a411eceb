#pragma once
// The lock files that serial programs on Linux keep beside a port they use
// (LCK..ttyUSB0 holding the user's process id), read without touching the
// port.

#include <QString>

namespace serial {

// True when a live process other than this one holds a lock on the device
// behind `location` (a device path, or a link to one).
bool HeldByAnotherProgram(const QString& location);

}  // namespace serial
