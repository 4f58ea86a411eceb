// The serial line on Linux: the port opened and its line set up as every
// program here does it (serial/posix/TtyDevice.h); the bytes go in and out
// by direct waits on the port's descriptor.

#include "ctl/SerialLine.h"

#include "ctl/Failure.h"
#include "ctl/PortProblemWords.h"
#include "ctl/posix/StopWait.h"
#include "protocol/LineConstants.h"
#include "serial/PortDiagnosis.h"
#include "serial/posix/TtyDevice.h"

#include <cerrno>
#include <cstring>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

namespace ctl {

namespace {

// A line that does not take a frame in this time is as good as gone.
constexpr auto kSendDeadline = std::chrono::seconds(2);

QString SystemReason()
{
    return QString::fromLocal8Bit(std::strerror(errno));
}

}  // namespace

struct SerialLine::Port {
    serial::TtyDevice tty;

    [[noreturn]] void ThrowLost(const QString& reason) const
    {
        throw Failure(kExitPortLost, PortProblemWords(serial::DiagnoseLoss(tty.device(), tty.target(), reason)));
    }
};

SerialLine::SerialLine(const QString& device) : m_port(std::make_unique<Port>())
{
    serial::TtyDevice& tty = m_port->tty;
    if (const auto refused = tty.Open(device))
        throw Failure(kExitPortNotOpened, PortProblemWords(*refused));
    const serial::LineSettings line = *serial::ParseLineSettings(QString::fromLatin1(protocol::kLineSettings));
    if (const auto refused = tty.Apply(line)) {
        tty.Close();
        throw Failure(kExitPortNotOpened, QStringLiteral("%1: the line settings were refused: %2").arg(device, *refused));
    }
}

SerialLine::~SerialLine() = default;

void SerialLine::DiscardInput()
{
    ::tcflush(m_port->tty.Handle(), TCIFLUSH);
}

void SerialLine::Put(const std::vector<std::uint8_t>& frame)
{
    const int fd = m_port->tty.Handle();
    const auto deadline = SteadyClock::now() + kSendDeadline;
    std::size_t done = 0;
    while (done < frame.size()) {
        const ssize_t n = ::write(fd, frame.data() + done, frame.size() - done);
        if (n > 0) {
            done += static_cast<std::size_t>(n);
            continue;
        }
        if (n < 0 && errno != EAGAIN && errno != EINTR)
            m_port->ThrowLost(SystemReason());
        pollfd p{fd, POLLOUT, 0};
        if (::poll(&p, 1, MillisecondsUntil(deadline)) == 0 || (p.revents & (POLLERR | POLLHUP)))
            m_port->ThrowLost(QStringLiteral("the line does not take the frame"));
    }
    // Out of the driver's buffer too, so that "sent" means on the line.
    ::tcdrain(fd);
}

QByteArray SerialLine::Take(SteadyClock::time_point deadline)
{
    const int fd = m_port->tty.Handle();
    for (;;) {
        const short events = WaitFor(fd, POLLIN, deadline);
        if (events == 0)
            return {};
        // Bytes that came before a hang-up are still read; the read after them fails.
        if (!(events & POLLIN))
            m_port->ThrowLost(QStringLiteral("hung up"));
        QByteArray bytes(4096, Qt::Uninitialized);
        const ssize_t n = ::read(fd, bytes.data(), bytes.size());
        if (n > 0) {
            bytes.truncate(n);
            return bytes;
        }
        if (n == 0 || (errno != EAGAIN && errno != EINTR))
            m_port->ThrowLost(n == 0 ? QStringLiteral("end of file") : SystemReason());
    }
}

}  // namespace ctl
