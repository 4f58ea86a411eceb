/*
 * Fills each closed standard descriptor with /dev/null, opened read-only.
 */
#include "ctl/StandardStreams.h"

#include <fcntl.h>
#include <unistd.h>

namespace ctl {

void HoldStandardStreams()
{
    for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
        if (::fcntl(fd, F_GETFD) != -1)
            continue;
        const int held = ::open("/dev/null", O_RDONLY);
        // open takes the lowest free number, which is usually the closed fd itself; otherwise the
        // descriptor is copied there and closed.
        if (held >= 0 && held != fd) {
            ::dup2(held, fd);
            ::close(held);
        }
    }
}

}  // namespace ctl
