#include "sys/RecordLock.h"

#include "sys/ProcessRuns.h"

#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>

namespace sys {

namespace {

// Whether the record names a running process. A record just taken over
// still names the program that left it (or nothing) until its new holder
// has written its own pid.
bool NamesARunningProcess(int fd)
{
    char text[32] = {};
    const ssize_t n = ::pread(fd, text, sizeof text - 1, 0);
    if (n <= 0)
        return false;
    char* end = nullptr;
    const long pid = std::strtol(text, &end, 10);
    if (end == text || pid <= 0)
        return false;
    return ProcessRuns(pid);
}

}  // namespace

// Records are locked whole with open-file-description locks, which a
// program's other descriptors on the file cannot drop by accident.
RecordHolder HolderOfRecord(const std::string& path)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0)
        return RecordHolder::None;
    flock query{};
    query.l_type = F_WRLCK;
    query.l_whence = SEEK_SET;
    RecordHolder holder = RecordHolder::Live;
    if (::fcntl(fd, F_OFD_GETLK, &query) == 0 && query.l_type == F_UNLCK)
        holder = RecordHolder::Dead;
    else if (!NamesARunningProcess(fd))
        holder = RecordHolder::Starting;
    ::close(fd);
    return holder;
}

}  // namespace sys
