#include "link/SerialLink.h"

#include "protocol/LineConstants.h"
#include "serial/CommError.h"
#include "serial/LineSettings.h"

#include <QMetaMethod>
#include <QMetaObject>

namespace gripper {
namespace {

// The received bytes taken in one turn of the event loop: the console logs
// and decodes these within a few milliseconds, and a key or click waiting
// behind them is handled in the next turn.
constexpr int kBytesPerTurn = 512;

const QString kNotOpen = QStringLiteral("Operation valid only when the port is open");
const QString kInvalidValue = QStringLiteral("Invalid property value");
const QString kOutputTimeout = QStringLiteral("Timeout while sending: the device took no bytes");

serial::CommError Refusal(const QString& description)
{
    return serial::CommError(serial::CommError::Kind::Refused, description);
}

}  // namespace

SerialLink::SerialLink(QObject* parent)
    : Link(parent),
      m_lineSettings(QString::fromLatin1(protocol::kLineSettings)),
      m_pacer([this](const QByteArray& frame) {
          Write(frame);
          emit BytesSent(frame);
      })
{
    // A refusal while received bytes are handled ends that handling.
    connect(&m_line, &serial::PortLine::readyRead, this, [this] {
        try {
            OnBytesArrived();
        } catch (const serial::CommError&) {
        }
    });
    connect(&m_line, &serial::PortLine::lost, this, &SerialLink::OnDeviceGone);
    m_takeTimer.setSingleShot(true);
    m_takeTimer.setInterval(0);
    connect(&m_takeTimer, &QTimer::timeout, this, [this] {
        try {
            TakeNextShare();
        } catch (const serial::CommError&) {
        }
    });
    // While a lost port is awaited, the ports are looked at each second too:
    // a device that came back before its permissions were set is tried again.
    m_awaitTimer.setInterval(1000);
    connect(&m_awaitTimer, &QTimer::timeout, this, &SerialLink::RefreshPorts);
}

SerialLink::~SerialLink() = default;

bool SerialLink::Open(const serial::PortEntry& port)
{
    m_pacer.Drop();
    CloseDevice();
    try {
        OpenDevice(port.location);
    } catch (const serial::CommError& error) {
        serial::PortProblem problem;
        problem.device = port.location;
        problem.reason = error.description();
        emit Refused(error.problem().value_or(problem));
        throw;
    }
    m_openedPort = port;
    m_open = true;
    emit Opened();
    return true;
}

void SerialLink::OpenDevice(const QString& device)
{
    const std::optional<serial::LineSettings> settings = serial::ParseLineSettings(m_lineSettings);
    if (device.isEmpty() || !settings)
        throw Refusal(kInvalidValue);
    if (const auto refused = m_line.Open(device))
        throw serial::CommError(serial::CommError::Kind::Refused, *refused);
    m_device = device;
    m_lost.reset();
    if (const auto refused = m_line.Apply(*settings)) {
        // A refused opening leaves no port open behind it.
        m_line.Close();
        throw Refusal(*refused);
    }
    // What came before the opening is neither assembled nor reported.
    m_takeTimer.stop();
    m_line.Read(0);
    m_replies.Reset();
}

void SerialLink::CloseDevice()
{
    m_line.Close();
    m_lost.reset();
}

void SerialLink::Close()
{
    StopAwaitingPort();
    m_pacer.Drop();
    m_takeTimer.stop();
    CloseDevice();
    m_open = false;
}

QString SerialLink::openDevice() const
{
    return m_line.IsOpen() ? m_device : QString();
}

void SerialLink::Send(const QByteArray& frame)
{
    m_pacer.Send(frame);
}

void SerialLink::Write(const QByteArray& frame)
{
    if (!m_line.IsOpen())
        ThrowLostOrNotOpen();
    switch (m_line.Write(frame, kOutputDeadlineMs)) {
    case serial::PortLine::WriteResult::Written:
        return;
    case serial::PortLine::WriteResult::Refused:
        throw Refusal(m_line.WriteError());
    case serial::PortLine::WriteResult::TimedOut:
        // A command that could not go out now never goes out later.
        throw Refusal(kOutputTimeout);
    case serial::PortLine::WriteResult::Lost:
        break;
    }
    ThrowLostOrNotOpen();
}

void SerialLink::ThrowLostOrNotOpen() const
{
    if (m_lost)
        throw serial::CommError(serial::CommError::Kind::PortLost, *m_lost);
    throw Refusal(kNotOpen);
}

void SerialLink::OnBytesArrived()
{
    // A share already due takes these bytes too.
    if (m_line.IsOpen() && !m_takeTimer.isActive())
        TakeNextShare();
}

void SerialLink::TakeNextShare()
{
    const QByteArray input = m_line.Read(kBytesPerTurn);
    if (input.isEmpty())
        return;
    TakeReceived(input, m_replies);
    // Every byte is taken, in order, however many came: the rest in the
    // turns that follow.
    if (m_line.BytesAvailable() > 0)
        m_takeTimer.start();
}

std::vector<protocol::FeedResult> SerialLink::FeedRxByte(std::uint8_t b)
{
    std::vector<protocol::FeedResult> fates;
    for (const protocol::ReplyEvent& event : m_replies.Feed(b)) {
        ReportFrameEnd(event);
        fates.push_back(event.fate);
    }
    return fates;
}

// Before the reply is reported: a frame sent in answer to it goes at once.
void SerialLink::Answered()
{
    m_pacer.Answered();
}

// Signalled from inside the access that found the loss: reported from the
// event loop, so that the handler running then is not interrupted.
void SerialLink::OnDeviceGone()
{
    m_lost = m_line.LostProblem();
    QMetaObject::invokeMethod(
        this,
        [this] {
            try {
                if (!m_takeTimer.isActive())
                    TakeNextShare();
            } catch (const serial::CommError&) {
            }
            if (m_lost) {
                OnPortLost();
                // Reported: from now on the port is simply closed.
                m_lost.reset();
            }
        },
        Qt::QueuedConnection);
}

// A port that can be known again when it comes back (by its by-id path, its
// serial number, or the name a running simulator publishes it under) is
// awaited and reopened by itself.
void SerialLink::OnPortLost()
{
    m_pacer.Drop();
    const bool awaited = m_open && serial::Recognisable(m_openedPort);
    if (awaited) {
        WatchPorts();
        m_awaitedPort = m_openedPort;
        m_awaitTimer.start();
    }
    const serial::PortProblem problem = *m_lost;  // a listener may close the port
    emit Lost(problem, awaited);
}

void SerialLink::RefreshPorts()
{
    const QList<serial::PortEntry> ports = serial::DiscoverPorts();
    emit PortsListed(ports);
    ReopenAwaitedPort(ports);
}

void SerialLink::ReopenAwaitedPort(const QList<serial::PortEntry>& ports)
{
    if (!m_awaitedPort)
        return;
    for (const serial::PortEntry& port : ports) {
        if (!serial::SameDevice(port, *m_awaitedPort))
            continue;
        try {
            OpenDevice(port.location);
        } catch (const serial::CommError&) {
            // Not ready yet (its permissions still being set, say): the next
            // change or the next second tries again.
            return;
        }
        m_openedPort = port;
        StopAwaitingPort();
        emit Back();
        return;
    }
}

void SerialLink::connectNotify(const QMetaMethod& signal)
{
    if (signal == QMetaMethod::fromSignal(&Link::PortsListed))
        WatchPorts();
}

void SerialLink::WatchPorts()
{
    if (m_portWatcher)
        return;
    m_portWatcher = std::make_unique<serial::PortWatcher>();
    connect(m_portWatcher.get(), &serial::PortWatcher::PortsChanged, this, &SerialLink::RefreshPorts);
}

void SerialLink::StopAwaitingPort()
{
    m_awaitedPort.reset();
    m_awaitTimer.stop();
}

}  // namespace gripper
