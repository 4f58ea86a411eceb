// The serial line on Linux: QSerialPort opens the port and sets the line up
// (serial/posix/QtPortOpening.h); the bytes go in and out by direct waits on
// the port's descriptor.

#include "ctl/SerialLine.h"

#include "ctl/Failure.h"
#include "ctl/PortProblemWords.h"
#include "ctl/posix/StopWait.h"
#include "protocol/LineConstants.h"
#include "serial/PortDiagnosis.h"
#include "serial/posix/QtPortOpening.h"

#include <QSerialPort>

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
    QSerialPort port;
    QString device;  // as asked for (may be a link)
    QString target;  // the real device behind it

    [[noreturn]] void ThrowLost(const QString& reason) const
    {
        throw Failure(kExitPortLost, PortProblemWords(serial::DiagnoseLoss(device, target, reason)));
    }
};

SerialLine::SerialLine(const QString& device) : m_port(std::make_unique<Port>())
{
    Port& p = *m_port;
    p.device = device;
    if (const auto refused = serial::OpenThroughQt(p.port, device, &p.target))
        throw Failure(kExitPortNotOpened, PortProblemWords(*refused));
    const serial::LineSettings line = *serial::ParseLineSettings(QString::fromLatin1(protocol::kLineSettings));
    if (const auto refused = serial::ApplyLineSettings(p.port, line)) {
        p.port.close();
        throw Failure(kExitPortNotOpened, QStringLiteral("%1: the line settings were refused: %2").arg(device, *refused));
    }
}

SerialLine::~SerialLine() = default;

void SerialLine::DiscardInput()
{
    ::tcflush(m_port->port.handle(), TCIFLUSH);
}

void SerialLine::Put(const std::vector<std::uint8_t>& frame)
{
    const int fd = m_port->port.handle();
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
    const int fd = m_port->port.handle();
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
