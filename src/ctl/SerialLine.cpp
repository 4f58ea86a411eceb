#include "ctl/SerialLine.h"

#include "ctl/Failure.h"
#include "serial/DevicePath.h"
#include "serial/PortDiagnosis.h"
#include "ctl/PortProblemWords.h"
#include "ctl/StopSignal.h"

#include <cerrno>
#include <cstring>
#include <poll.h>
#include <termios.h>
#include <thread>
#include <unistd.h>

namespace ctl {

namespace {

constexpr auto kFrameGap = std::chrono::milliseconds(2);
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

SerialLine::SerialLine(const QString& device) : m_device(device), m_target(serial::RealDevicePath(device))
{
    // The real device, so that its lock is the one every other program takes.
    // Another program's lock is honoured before QSerialPort could take it over.
    if (const auto held = serial::DiagnoseLock(device, m_target))
        throw Failure(kExitPortNotOpened, PortProblemWords(*held));
    m_port.setPortName(m_target);
    if (!m_port.open(QIODevice::ReadWrite))
        throw Failure(kExitPortNotOpened, PortProblemWords(serial::DiagnoseOpenFailure(
                                              device, m_target, m_port.error(), m_port.errorString())));
    const bool ok = m_port.setBaudRate(QSerialPort::Baud115200) && m_port.setDataBits(QSerialPort::Data8)
                    && m_port.setParity(QSerialPort::NoParity) && m_port.setStopBits(QSerialPort::OneStop)
                    && m_port.setFlowControl(QSerialPort::NoFlowControl);
    if (!ok) {
        const QString reason = m_port.errorString();
        m_port.close();
        throw Failure(kExitPortNotOpened, QStringLiteral("%1: the line settings were refused: %2").arg(device, reason));
    }
}

void SerialLine::DiscardInput()
{
    ::tcflush(m_port.handle(), TCIFLUSH);
}

void SerialLine::ThrowLost(const QString& reason)
{
    throw Failure(kExitPortLost, PortProblemWords(serial::DiagnoseLoss(m_device, m_target, reason)));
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
        pollfd p{fd, POLLIN, 0};
        const int ready = ::poll(&p, 1, MillisecondsUntil(deadline));
        if (ready < 0 && errno == EINTR) {
            if (StopRequested())
                return {};
            continue;
        }
        if (ready == 0)
            return {};
        if (ready < 0)
            ThrowLost(SystemReason());
        // Bytes that came before a hang-up are still read; the read after them fails.
        if (!(p.revents & POLLIN))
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
