#pragma once
// What the waits of varnexctl on Windows need of the stops (ctl/StopSignal.h).

#include <windows.h>

namespace ctl {

// An event handle set once a stop has come; null before CatchStopSignals.
HANDLE StopEvent();

// Throws the stop failure, as SleepUntil does, once a stop has come.
void ThrowIfStopped();

}  // namespace ctl
