// The bytes of the serial line in and out, by direct waits on the port's
// descriptor.

#include "ctl/SerialLine.h"

#include "ctl/posix/StopWait.h"
#include "protocol/LineConstants.h"

#include <cerrno>
#include <cstring>
#include <poll.h>
#include <termios.h>
#include <thread>
#include <unistd.h>

namespace ctl {

namespace {

constexpr auto kFrameGap = std::chrono::milliseconds(protocol::kFrameGapMs);
// A line that does not take a frame in this time is as good as gone.
constexpr auto kSendDeadline = std::chrono::seconds(2);

int MillisecondsUntil(SteadyClock::time_point deadline)
{
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - SteadyClock::now()).count();
    return left < 0 ? 0 : static_cast<int>(left);
}

QString SystemReason()
{
    return QString::fromLocal8Bit(std::strerror(errno));
}

}  // namespace

void SerialLine::DiscardInput()
{
    ::tcflush(m_port.handle(), TCIFLUSH);
}

void SerialLine::Send(const std::vector<std::uint8_t>& frame)
{
    if (m_lastSend && !m_heardSinceSend)
        std::this_thread::sleep_until(*m_lastSend + kFrameGap);
    const int fd = m_port.handle();
    const auto deadline = SteadyClock::now() + kSendDeadline;
    std::size_t done = 0;
    while (done < frame.size()) {
        const ssize_t n = ::write(fd, frame.data() + done, frame.size() - done);
        if (n > 0) {
            done += static_cast<std::size_t>(n);
            continue;
        }
        if (n < 0 && errno != EAGAIN && errno != EINTR)
            ThrowLost(SystemReason());
        pollfd p{fd, POLLOUT, 0};
        if (::poll(&p, 1, MillisecondsUntil(deadline)) == 0 || (p.revents & (POLLERR | POLLHUP)))
            ThrowLost(QStringLiteral("the line does not take the frame"));
    }
    // Out of the driver's buffer too, so that "sent" means on the line.
    ::tcdrain(fd);
    m_lastSend = SteadyClock::now();
    m_heardSinceSend = false;
}

QByteArray SerialLine::Receive(SteadyClock::time_point deadline)
{
    const int fd = m_port.handle();
    for (;;) {
        const short events = WaitFor(fd, POLLIN, deadline);
        if (events == 0)
            return {};
        // Bytes that came before a hang-up are still read; the read after them fails.
        if (!(events & POLLIN))
            ThrowLost(QStringLiteral("hung up"));
        QByteArray bytes(4096, Qt::Uninitialized);
        const ssize_t n = ::read(fd, bytes.data(), bytes.size());
        if (n > 0) {
            bytes.truncate(n);
            m_heardSinceSend = true;
            return bytes;
        }
        if (n == 0 || (errno != EAGAIN && errno != EINTR))
            ThrowLost(n == 0 ? QStringLiteral("end of file") : SystemReason());
    }
}

}  // namespace ctl
