#include "serial/RecordLock.h"

#include <fcntl.h>
#include <unistd.h>

namespace serial {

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
    const bool dead = ::fcntl(fd, F_OFD_GETLK, &query) == 0 && query.l_type == F_UNLCK;
    ::close(fd);
    return dead ? RecordHolder::Dead : RecordHolder::Live;
}

}  // namespace serial
