#pragma once
// What the waits of varnexctl on Windows need of the stops (ctl/StopSignal.h).

namespace ctl {

// Throws the stop failure, as SleepUntil does, once a stop has come.
void ThrowIfStopped();

}  // namespace ctl
