/*
 * Opens a pseudo-terminal pair and puts its slave side in raw mode, so bytes pass unchanged,
 * without echo or line editing; an openpty failure throws with errno's text.
 */
#include "sim/port/RawPty.h"

#include <cerrno>
#include <cstring>
#include <pty.h>
#include <stdexcept>
#include <termios.h>

namespace simport {

RawPty OpenRawPty()
{
    RawPty pty;
    char path[256] = {};
    if (::openpty(&pty.master, &pty.slave, path, nullptr, nullptr) != 0)
        throw std::runtime_error(std::string("openpty: ") + std::strerror(errno));
    termios raw{};
    ::tcgetattr(pty.slave, &raw);
    ::cfmakeraw(&raw);
    ::tcsetattr(pty.slave, TCSANOW, &raw);
    pty.slavePath = path;
    return pty;
}

}  // namespace simport
