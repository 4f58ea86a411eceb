#pragma once
// Whether a process runs, asked of the system without touching it.

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <sys/types.h>

namespace serial {

// True when process `pid` has ended and only waits for its parent to
// collect it: it holds nothing any more.
inline bool ProcessIsZombie(long long pid)
{
    char path[64];
    std::snprintf(path, sizeof path, "/proc/%lld/stat", pid);
    std::FILE* stat = std::fopen(path, "re");
    if (!stat)
        return false;
    // "pid (name) state ...": the name may hold anything, ')' too.
    char text[512] = {};
    const std::size_t n = std::fread(text, 1, sizeof text - 1, stat);
    std::fclose(stat);
    text[n] = '\0';
    const char* close = std::strrchr(text, ')');
    return close && close[1] == ' ' && (close[2] == 'Z' || close[2] == 'X');
}

// True while process `pid` runs, also when it belongs to another user; a
// process that has ended and not been collected yet no longer runs.
inline bool ProcessRuns(long long pid)
{
    const bool exists = ::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM;
    return exists && !ProcessIsZombie(pid);
}

}  // namespace serial
