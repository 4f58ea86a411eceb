#pragma once
// The waits of varnexctl on a file descriptor, which end on a stop as
// SleepUntil does (ctl/StopSignal.h).

#include "ctl/TimeStamp.h"

namespace ctl {

// Waits until `fd` shows one of the poll `events` or the deadline passes;
// returns the events seen, 0 when the deadline passed. Throws as SleepUntil
// does.
short WaitFor(int fd, short events, SteadyClock::time_point deadline);

}  // namespace ctl
