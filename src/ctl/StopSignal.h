#pragma once
// What asks varnexctl to stop from outside: Ctrl+C, SIGTERM, and the reader
// of stdout gone (the pipe closed). Every wait of the program (for the
// board, between readings) runs on the event loop, which hears of a stop
// that comes during it; a stop that came before a wait ends it at once, so
// that a stop between two waits ends the next one. stdout is watched by the
// waits too, so that a closed pipe ends even a watch that has nothing to
// print.

#include <QObject>

#include <memory>

namespace ctl {

// From now on a stop is caught and kept for the waits, and a write to a
// closed pipe (EPIPE) or past the file-size limit (EFBIG) fails instead of
// ending the program unannounced with the port still open.
void CatchStopSignals();

// Once a stop has come, throws Failure(kExitInterrupted, or kExitTerminated
// for SIGTERM and the like) with the message "interrupted", as a stop; when
// stdout's reader is gone, the output failure of a closed pipe.
void ThrowIfStopped();

// While the returned watch lives, a stop, or stdout's reader going, wakes
// the event loop (and ends the turn that waits).
std::unique_ptr<QObject> WatchForStop();

}  // namespace ctl
