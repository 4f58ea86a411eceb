#pragma once
// The gripper link on a serial port: the port's line (serial::PortLine) at
// the gripper's line settings, the reply assembler (started afresh at each
// opening, so no frame spans two), the board address replies are taken
// from, paced sending (frames that come sooner than the frame gap wait their
// turn while the caller goes on), and the watch for a lost port that reopens
// the same device when it comes back. Received bytes are taken a bounded
// share each turn of the event loop, so that a large read never holds the
// thread for long.

#include "link/FramePacer.h"
#include "link/Link.h"
#include "protocol/ReplyStream.h"
#include "serial/PortLine.h"
#include "serial/PortWatcher.h"

#include <QTimer>

#include <memory>
#include <optional>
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

    // The line settings each opening applies, "baud,parity,data,stop":
    // the gripper's "115200,n,8,1" unless set otherwise (a test that needs a
    // line that refuses them). Text not of that form is refused at the next
    // opening.
    QString lineSettings() const { return m_lineSettings; }
    void SetLineSettings(const QString& settings) { m_lineSettings = settings; }

    // A device that does not take a frame within this time refuses it, and
    // the frame is dropped rather than sent late.
    static constexpr int kOutputDeadlineMs = 500;

    // Takes one received byte; reports each frame it ends, decoded when it
    // is good, and returns their fates in line order.
    std::vector<protocol::FeedResult> FeedRxByte(std::uint8_t b);

private:
    // Opens the device at the line settings, with nothing received yet;
    // throws serial::CommError, leaving the device closed.
    void OpenDevice(const QString& device);
    void CloseDevice();
    // Puts one frame on the line within the output deadline.
    void Write(const QByteArray& frame);
    [[noreturn]] void ThrowLostOrNotOpen() const;
    // Bytes arrived: taken now, unless a share is already due.
    void OnBytesArrived();
    // Takes the next share of the received bytes, reports them and the
    // replies they end, and leaves the rest to the next turn of the event
    // loop.
    void TakeNextShare();
    void Answered() override;
    // The device went away under the open port: what came before it went is
    // taken first, then the loss is reported, from the event loop.
    void OnDeviceGone();
    void OnPortLost();
    void ReopenAwaitedPort(const QList<serial::PortEntry>& ports);
    void StopAwaitingPort();
    // Ports come and go unheard until someone listens for the list of them
    // or a lost port is awaited: a program that only sends and reads (a
    // varnexctl command) spends no time setting up the watch.
    void connectNotify(const QMetaMethod& signal) override;
    void WatchPorts();

    serial::PortLine m_line;
    QString m_lineSettings;
    QString m_device;  // the device opened last
    // Set between the device going away and the report of it: a frame sent
    // meanwhile is refused as lost rather than as "not open".
    std::optional<serial::PortProblem> m_lost;
    bool m_writing = false;  // bytes that arrive meanwhile are taken afterwards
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
    std::unique_ptr<serial::PortWatcher> m_portWatcher;  // once needed
    QTimer m_awaitTimer;
};

}  // namespace gripper
