#include "PtyPort.h"

#include "PublishedPorts.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <stdexcept>
#include <termios.h>
#include <unistd.h>

PtyPort::PtyPort(const std::string& name)
{
    char path[256] = {};
    if (::openpty(&m_master, &m_slave, path, nullptr, nullptr) != 0)
        throw std::runtime_error(std::string("openpty: ") + std::strerror(errno));
    termios raw{};
    ::tcgetattr(m_slave, &raw);
    ::cfmakeraw(&raw);
    ::tcsetattr(m_slave, TCSANOW, &raw);
    ::fcntl(m_master, F_SETFL, ::fcntl(m_master, F_GETFL) | O_NONBLOCK);
    m_devicePath = path;

    std::string error;
    if (!m_publication.Publish(name, m_devicePath, &error)) {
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
