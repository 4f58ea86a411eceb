// The serial line on Windows: the Win32 line (serial/win/Win32SerialLine.h),
// waited on in short steps with a look for a stop between them, so that
// Ctrl+C ends a wait within one step.

#include "ctl/SerialLine.h"

#include "ctl/Failure.h"
#include "ctl/PortProblemWords.h"
#include "ctl/win/StopWait.h"
#include "protocol/LineConstants.h"
#include "serial/win/Win32SerialLine.h"

#include <algorithm>

namespace ctl {

namespace {

// A line that does not take a frame in this time is as good as gone.
constexpr int kSendDeadlineMs = 2000;
// How long a wait for bytes runs before it looks for a stop again.
constexpr auto kStopCheck = std::chrono::milliseconds(50);

}  // namespace

struct SerialLine::Port {
    serial::Win32SerialLine line;
    QString device;

    [[noreturn]] void ThrowLost() const
    {
        throw Failure(kExitPortLost, PortProblemWords(line.LostProblem()));
    }
};

SerialLine::SerialLine(const QString& device) : m_port(std::make_unique<Port>())
{
    m_port->device = device;
    const serial::LineSettings settings = *serial::ParseLineSettings(QString::fromLatin1(protocol::kLineSettings));
    if (const auto problem = m_port->line.Open(device, settings))
        throw Failure(kExitPortNotOpened, PortProblemWords(*problem));
}

SerialLine::~SerialLine() = default;

void SerialLine::DiscardInput()
{
    m_port->line.DiscardInput();
}

void SerialLine::Put(const std::vector<std::uint8_t>& frame)
{
    const QByteArray bytes(reinterpret_cast<const char*>(frame.data()), static_cast<qsizetype>(frame.size()));
    switch (m_port->line.Write(bytes, kSendDeadlineMs)) {
    case serial::Win32SerialLine::WriteResult::Written:
        return;
    case serial::Win32SerialLine::WriteResult::TimedOut:
        throw Failure(kExitPortLost,
                      QStringLiteral("%1: the line does not take the frame").arg(m_port->device));
    case serial::Win32SerialLine::WriteResult::Lost:
    case serial::Win32SerialLine::WriteResult::NotOpen:
        break;
    }
    m_port->ThrowLost();
}

QByteArray SerialLine::Take(SteadyClock::time_point deadline)
{
    for (;;) {
        ThrowIfStopped();
        const auto sliceEnd = std::min(deadline, SteadyClock::now() + kStopCheck);
        QByteArray bytes = m_port->line.Read(QDeadlineTimer(MillisecondsUntil(sliceEnd)));
        if (!bytes.isEmpty())
            return bytes;
        if (!m_port->line.IsOpen())
            m_port->ThrowLost();
        if (SteadyClock::now() >= deadline)
            return {};
    }
}

}  // namespace ctl
