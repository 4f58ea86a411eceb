/*
 * Runs a simulated serial port on a raw pty pair, publishes the slave's path under a name for
 * other programs to find, and serves reads and writes on the master side. Both descriptors are
 * closed when the port is destroyed.
 */
#include "sim/PtyPort.h"

#include "serial/PublishedPorts.h"
#include "serial/RawPty.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <stdexcept>
#include <termios.h>
#include <unistd.h>

PtyPort::PtyPort(const std::string& name)
{
    const serial::RawPty pty = serial::OpenRawPty();
    m_master = pty.master;
    m_slave = pty.slave;
    m_devicePath = pty.slavePath;
    ::fcntl(m_master, F_SETFL, ::fcntl(m_master, F_GETFL) | O_NONBLOCK);

    std::string error;
    if (!m_publication.Publish(name, m_devicePath, &error)) {
        // The destructor does not run when a constructor throws, so the descriptors are closed
        // here.
        Close();
        throw std::runtime_error(error);
    }
}

PtyPort::~PtyPort()
{
    Close();
}

void PtyPort::Close()
{
    ::close(m_master);
    ::close(m_slave);
}

std::vector<std::uint8_t> PtyPort::Read(int timeoutMs)
{
    std::vector<std::uint8_t> bytes;
    pollfd p{m_master, POLLIN, 0};
    // Timeout and poll error both give an empty result.
    if (::poll(&p, 1, timeoutMs) <= 0)
        return bytes;
    std::uint8_t buf[4096];
    const ssize_t n = ::read(m_master, buf, sizeof buf);
    if (n > 0)
        bytes.assign(buf, buf + n);
    return bytes;
}

std::size_t PtyPort::WriteSome(const std::uint8_t* bytes, std::size_t count)
{
    const ssize_t n = ::write(m_master, bytes, count);
    return n > 0 ? static_cast<std::size_t>(n) : 0;
}

void PtyPort::DropUnread()
{
    ::tcflush(m_slave, TCIFLUSH);
}
