/*
 * Simulates a serial port on a pseudo-terminal: the slave's path is published under the port name
 * for others to open, while the simulator reads and writes the master side without blocking. Pty
 * owns both descriptors and closes them when the port goes.
 */
#include "sim/port/PtyPort.h"

#include "sim/port/RawPty.h"

#include <fcntl.h>
#include <poll.h>
#include <stdexcept>
#include <termios.h>
#include <unistd.h>

namespace simport {

struct PtyPort::Pty {
    RawPty sides = OpenRawPty();

    Pty() = default;
    Pty(const Pty&) = delete;
    Pty& operator=(const Pty&) = delete;
    ~Pty()
    {
        ::close(sides.master);
        ::close(sides.slave);
    }
};

// If Publish fails, the throw destroys the already built m_pty, so the pty's descriptors are
// closed.
PtyPort::PtyPort(const std::string& name) : m_pty(std::make_unique<Pty>())
{
    m_devicePath = m_pty->sides.slavePath;
    const int master = m_pty->sides.master;
    ::fcntl(master, F_SETFL, ::fcntl(master, F_GETFL) | O_NONBLOCK);

    std::string error;
    if (!m_publication.Publish(name, m_devicePath, &error))
        throw std::runtime_error(error);
}

PtyPort::~PtyPort() = default;

std::vector<std::uint8_t> PtyPort::Read(int timeoutMs)
{
    std::vector<std::uint8_t> bytes;
    pollfd p{m_pty->sides.master, POLLIN, 0};
    // A timeout and a poll error both give an empty result; one call reads at most 4096 bytes,
    // leaving the rest for the next call.
    if (::poll(&p, 1, timeoutMs) <= 0)
        return bytes;
    std::uint8_t buf[4096];
    const ssize_t n = ::read(m_pty->sides.master, buf, sizeof buf);
    if (n > 0)
        bytes.assign(buf, buf + n);
    return bytes;
}

std::size_t PtyPort::WriteSome(const std::uint8_t* bytes, std::size_t count)
{
    const ssize_t n = ::write(m_pty->sides.master, bytes, count);
    return n > 0 ? static_cast<std::size_t>(n) : 0;
}

void PtyPort::DropUnread()
{
    ::tcflush(m_pty->sides.slave, TCIFLUSH);
}

}  // namespace simport
