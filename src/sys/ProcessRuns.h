#pragma once
// Whether a process runs, asked of the system without touching it.

namespace sys {

// True while process `pid` runs, also when it belongs to another user; a
// process that has ended and not been collected yet no longer runs.
// POSIX systems only: on Windows no lock names a process.
bool ProcessRuns(long long pid);

}  // namespace sys
