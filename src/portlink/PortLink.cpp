/*
 * Switches between the serial link and a remote link made on first need, and passes each call to
 * whichever is active. Every signal of both links is relayed as its own, except port lists, which
 * come only from the serial link.
 */
#include "portlink/PortLink.h"

#include "portlink/RemoteLinks.h"
#include "portlink/RemotePortName.h"
#include "serial/CommError.h"

namespace gripper {

PortLink::PortLink(QObject* parent) : Link(parent)
{
    Forward(m_serial);
    connect(&m_serial, &Link::PortsListed, this, &Link::PortsListed);
}

PortLink::~PortLink() = default;

bool PortLink::Open(const serial::PortEntry& port)
{
    // LinkFor may throw before anything changes, which leaves the current link open and active.
    Link& next = LinkFor(port);
    if (&next != m_active) {
        // The old link is closed before the switch, so the two are not open at once through this
        // link.
        m_active->Close();
        const int board = m_active->boardId();
        m_active = &next;
        // The board id goes along when the old link held one; a negative id means none and is not
        // carried over.
        if (board >= 0)
            m_active->SetBoardId(static_cast<std::uint8_t>(board));
    }
    return m_active->Open(port);
}

void PortLink::SetBoardId(std::uint8_t id)
{
    m_active->SetBoardId(id);
}

Link& PortLink::LinkFor(const serial::PortEntry& port)
{
    if (!NamesRemotePort(port.location))
        return m_serial;
    // The remote link is made and forwarded once, so switching back to it later does not connect
    // its signals again.
    if (!m_remote) {
        m_remote = MakeRemoteLink();
        if (!m_remote) {
            serial::PortProblem problem;
            problem.device = WithoutCredentials(port.name);
            problem.reason = QStringLiteral("this build cannot open remote lines (mqtt://)");
            emit Refused(problem);
            throw serial::CommError(serial::CommError::Kind::Refused, problem);
        }
        Forward(*m_remote);
    }
    return *m_remote;
}

void PortLink::Forward(Link& link)
{
    connect(&link, &Link::BytesSent, this, &Link::BytesSent);
    connect(&link, &Link::BytesReceived, this, &Link::BytesReceived);
    connect(&link, &Link::BytesTaken, this, &Link::BytesTaken);
    connect(&link, &Link::FrameEnded, this, &Link::FrameEnded);
    connect(&link, &Link::ReplyDecoded, this, &Link::ReplyDecoded);
    connect(&link, &Link::Opened, this, &Link::Opened);
    connect(&link, &Link::Lost, this, &Link::Lost);
    connect(&link, &Link::Back, this, &Link::Back);
    connect(&link, &Link::Refused, this, &Link::Refused);
}

}  // namespace gripper
