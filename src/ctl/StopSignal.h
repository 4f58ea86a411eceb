#pragma once
// What asks varnexctl to stop from outside: Ctrl+C, SIGTERM, and the reader
// of stdout gone (the pipe closed). A signal is kept as a byte in a pipe
// that every wait watches, so that it ends the wait in progress, or the
// next one when it came between two waits; stdout is watched by the waits
// too, so that a closed pipe ends even a watch that has nothing to print.

#include "ctl/TimeStamp.h"

namespace ctl {

void CatchStopSignals();

// Waits until `fd` shows one of `events` or the deadline passes; returns the
// events seen, 0 when the deadline passed. Once a stop signal has come it
// throws Failure(kExitInterrupted, or kExitTerminated for SIGTERM) with the
// message "interrupted", as a stop; when stdout's reader is gone, the
// output failure of a closed pipe.
short WaitFor(int fd, short events, SteadyClock::time_point deadline);

// Sleeps until `when`; throws as WaitFor does.
void SleepUntil(SteadyClock::time_point when);

}  // namespace ctl
