#include "link/SerialLink.h"

#include "protocol/LineConstants.h"

namespace gripper {
namespace {

// The received bytes taken in one turn of the event loop: the console logs
// and decodes these within a few milliseconds, and a key or click waiting
// behind them is handled in the next turn.
constexpr int kBytesPerTurn = 512;

}  // namespace

SerialLink::SerialLink(QObject* parent)
    : Link(parent),
      m_pacer([this](const QByteArray& frame) {
          m_comm.SetOutput(frame);
          emit BytesSent(frame);
      })
{
    // A refusal while an event is handled ends that event's handling.
    connect(&m_comm, &CMSComm::OnComm, this, [this] {
        try {
            OnCommEvent();
        } catch (const serial::CommError&) {
        }
    });
    m_takeTimer.setSingleShot(true);
    m_takeTimer.setInterval(0);
    connect(&m_takeTimer, &QTimer::timeout, this, [this] {
        try {
            TakeNextShare();
        } catch (const serial::CommError&) {
        }
    });
    connect(&m_portWatcher, &serial::PortWatcher::PortsChanged, this, &SerialLink::RefreshPorts);
    // While a lost port is awaited, the ports are looked at each second too:
    // a device that came back before its permissions were set is tried again.
    m_awaitTimer.setInterval(1000);
    connect(&m_awaitTimer, &QTimer::timeout, this, &SerialLink::RefreshPorts);
}

SerialLink::~SerialLink() = default;

bool SerialLink::Open(const serial::PortEntry& port)
{
    m_pacer.Drop();
    if (m_comm.GetPortOpen())
        m_comm.SetPortOpen(false);
    bool openedNow = false;
    try {
        m_comm.SetCommPort(port.location);
        if (!m_comm.GetPortOpen()) {
            m_comm.SetPortOpen(true);
            openedNow = true;
        }
        ApplyOpeningSettings();
    } catch (const serial::CommError& error) {
        // A refused opening leaves no port open behind it.
        if (m_comm.GetPortOpen())
            m_comm.SetPortOpen(false);
        serial::PortProblem problem;
        problem.device = port.location;
        problem.reason = error.description();
        emit Refused(error.problem().value_or(problem));
        throw;
    }
    m_openedPort = port;
    m_open = true;
    emit Opened();
    return openedNow;
}

void SerialLink::Close()
{
    StopAwaitingPort();
    m_pacer.Drop();
    m_takeTimer.stop();
    if (m_comm.GetPortOpen())
        m_comm.SetPortOpen(false);
    m_open = false;
}

QString SerialLink::openDevice() const
{
    return m_comm.GetPortOpen() ? m_comm.GetCommPort() : QString();
}

void SerialLink::ApplyOpeningSettings()
{
    m_comm.SetSettings(QString::fromLatin1(protocol::kLineSettings));
    m_comm.SetInputMode(1);
    m_comm.SetRThreshold(1);
    m_takeTimer.stop();
    m_comm.SetInputLen(0);
    m_comm.GetInput();
    m_comm.SetInputLen(kBytesPerTurn);
    m_replies.Reset();
}

void SerialLink::Send(const QByteArray& frame)
{
    m_pacer.Send(frame);
}

void SerialLink::OnCommEvent()
{
    const CMSComm::CommEvent event = m_comm.GetCommEvent();
    if (event == CMSComm::CommEvent::PortLost) {
        OnPortLost();
        return;
    }
    if (event != CMSComm::CommEvent::Receive)
        return;

    // A share already due takes these bytes too.
    if (!m_takeTimer.isActive())
        TakeNextShare();
}

void SerialLink::TakeNextShare()
{
    const QByteArray input = m_comm.GetInput();
    emit BytesReceived(input);
    const QByteArrayView bytes(input);
    qsizetype taken = 0;
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const std::vector<protocol::ReplyEvent> events = m_replies.Feed(static_cast<std::uint8_t>(bytes[i]));
        if (events.empty())
            continue;
        if (i > taken)
            emit BytesTaken(bytes.sliced(taken, i - taken));
        taken = i;
        for (const protocol::ReplyEvent& event : events)
            ReportFrameEnd(event);
    }
    if (bytes.size() > taken)
        emit BytesTaken(bytes.sliced(taken));
    // Every byte is taken, in order, however many came: the rest in the
    // turns that follow.
    if (m_comm.GetInBufferCount() > 0)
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

void SerialLink::ReportFrameEnd(const protocol::ReplyEvent& event)
{
    emit FrameEnded(event.fate);
    if (event.fate == protocol::FeedResult::FrameGood)
        emit ReplyDecoded(event.reply.address, event.reply.code, event.reply.values);
}

// A port that can be known again when it comes back (by its by-id path, its
// serial number, or the name a running simulator publishes it under) is
// awaited and reopened by itself.
void SerialLink::OnPortLost()
{
    m_pacer.Drop();
    const bool awaited = m_open && serial::Recognisable(m_openedPort);
    if (awaited) {
        m_awaitedPort = m_openedPort;
        m_awaitTimer.start();
    }
    emit Lost(m_comm.GetLostProblem(), awaited);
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
            m_comm.SetCommPort(port.location);
            m_comm.SetPortOpen(true);
            ApplyOpeningSettings();
        } catch (const serial::CommError&) {
            // Not ready yet (its permissions still being set, say): the next
            // change or the next second tries again.
            if (m_comm.GetPortOpen())
                m_comm.SetPortOpen(false);
            return;
        }
        m_openedPort = port;
        StopAwaitingPort();
        emit Back();
        return;
    }
}

void SerialLink::StopAwaitingPort()
{
    m_awaitedPort.reset();
    m_awaitTimer.stop();
}

}  // namespace gripper
