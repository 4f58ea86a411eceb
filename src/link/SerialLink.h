#pragma once
// The gripper link on a serial port: the serial control, the reply
// assembler (started afresh at each opening, so no frame spans two), the
// board address replies are taken from, paced sending (frames that come
// sooner than the frame gap wait their turn while the caller goes on), and
// the watch for a lost port that reopens the same device when it comes back.
// Received bytes are taken a bounded share each turn of the event loop, so
// that a large read never holds the thread for long.

#include "link/FramePacer.h"
#include "link/Link.h"
#include "protocol/ReplyStream.h"
#include "serial/CMSComm.h"
#include "serial/PortWatcher.h"

#include <QTimer>

#include <vector>

namespace gripper {

class SerialLink final : public Link {
    Q_OBJECT

public:
    explicit SerialLink(QObject* parent = nullptr);
    ~SerialLink() override;

    bool Open(const serial::PortEntry& port) override;
    void Close() override;
    bool isOpen() const override { return m_open; }
    QString openDevice() const override;
    std::optional<serial::PortEntry> awaitedPort() const override { return m_awaitedPort; }

    int boardId() const override { return m_boardId; }
    void SetBoardId(std::uint8_t id) override
    {
        m_boardId = id;
        m_replies.SetAddress(id);
    }

    void Send(const QByteArray& frame) override;
    void RefreshPorts() override;

    // Takes one received byte; reports each frame it ends, decoded when it
    // is good, and returns their fates in line order.
    std::vector<protocol::FeedResult> FeedRxByte(std::uint8_t b);

    // The serial control, for tests that look at it or set it up to fail.
    CMSComm& comm() { return m_comm; }

private:
    void OnCommEvent();
    // Takes the next share of the received bytes, reports them and the
    // replies they end, and leaves the rest to the next turn of the event
    // loop.
    void TakeNextShare();
    void ReportFrameEnd(const protocol::ReplyEvent& event);
    void OnPortLost();
    // The opening's line settings, on a port that is open; what came before
    // is neither assembled nor reported.
    void ApplyOpeningSettings();
    void ReopenAwaitedPort(const QList<serial::PortEntry>& ports);
    void StopAwaitingPort();

    CMSComm m_comm;
    FramePacer m_pacer;
    bool m_open = false;
    int m_boardId = -1;  // no command sent yet: matches no address byte
    // Replies from m_boardId; those longer than any the console decodes are
    // refused at their LEN byte.
    protocol::ReplyStream m_replies;
    QTimer m_takeTimer;  // more received bytes wait to be taken
    serial::PortEntry m_openedPort;  // the port opened last
    // A port that went away while open, awaited until it comes back or the
    // link is closed.
    std::optional<serial::PortEntry> m_awaitedPort;
    serial::PortWatcher m_portWatcher;
    QTimer m_awaitTimer;
};

}  // namespace gripper
