#pragma once
// Whether a process runs, asked of the system without touching it.

#include <cerrno>
#include <csignal>
#include <sys/types.h>

namespace serial {

// True while process `pid` runs, also when it belongs to another user.
inline bool ProcessRuns(long long pid)
{
    return ::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM;
}

}  // namespace serial
