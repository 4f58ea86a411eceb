#pragma once
// What asks varnexctl to stop from outside: Ctrl+C, SIGTERM, and the reader
// of stdout gone (the pipe closed). Every wait of the program (for the
// line, between readings) sees a stop that came before or during it, so
// that it ends the wait in progress, or the next one when it came between
// two waits; stdout is watched by the waits too, so that a closed pipe ends
// even a watch that has nothing to print.

#include "ctl/TimeStamp.h"

namespace ctl {

// From now on a stop is caught and kept for the waits, and a write to a
// closed pipe (EPIPE) or past the file-size limit (EFBIG) fails instead of
// ending the program unannounced with the port still open.
void CatchStopSignals();

// Sleeps until `when`. Once a stop signal has come it throws
// Failure(kExitInterrupted, or kExitTerminated for SIGTERM) with the message
// "interrupted", as a stop; when stdout's reader is gone, the output failure
// of a closed pipe.
void SleepUntil(SteadyClock::time_point when);

}  // namespace ctl
