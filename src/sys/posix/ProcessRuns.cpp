#include "sys/ProcessRuns.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <sys/types.h>

namespace sys {

namespace {

// True when process `pid` has ended and only waits for its parent to
// collect it: it holds nothing any more.
bool ProcessIsZombie(long long pid)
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

}  // namespace

bool ProcessRuns(long long pid)
{
    const bool exists = ::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM;
    return exists && !ProcessIsZombie(pid);
}

}  // namespace sys
