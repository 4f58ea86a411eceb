#pragma once
// The gripper link to a line served by varnex-bridge on another machine,
// through the MQTT broker: frames go to varnex/<station>/line/<n>/tx, the
// line's bytes come from .../rx and are taken apart here as a serial line's
// are, so the console, varnexctl and the grip test work it as a local port.
//
// The line is reachable while the broker connection stands, the station's
// bridge is online and its port is open (the line's retained state says
// so). When any of them goes, the line is lost and awaited, as a pulled
// adapter is; it is back by itself once all three are again (the broker is
// tried again after 1, 2, 4 and then every 8 s). A login whose frames the
// broker refuses (its ACL) loses the line for good. Frames are never kept for
// a later connection, and one the broker cannot deliver within 2 s is
// dropped there, never sent late.

#include "link/Link.h"
#include "mqtt/LineState.h"
#include "mqtt/Topics.h"
#include "portlink/RemotePortName.h"

#include <memory>
#include <optional>

namespace mqtt {
class MqttClient;
}

namespace gripper {

class RemoteLink final : public Link {
    Q_OBJECT

public:
    // How long an opening waits for the broker and the line's state.
    static constexpr int kOpenWaitMs = 5000;
    // How long the retained states are waited for once connected.
    static constexpr int kStateWaitMs = 1000;
    // A frame not delivered by then is dropped by the broker.
    static constexpr int kFrameExpiryS = 2;

    explicit RemoteLink(QObject* parent = nullptr);
    ~RemoteLink() override;

    // Joins the broker and waits until the line is seen reachable, taking no
    // input meanwhile (the window is still drawn). Refused, as a port that
    // cannot be opened is, when the name is not well formed, the login
    // cannot be read, the broker is not reached or refuses us, or the line
    // is not reachable or takes no commands.
    bool Open(const serial::PortEntry& port) override;
    void Close() override;
    bool isOpen() const override { return m_client != nullptr; }
    QString openDevice() const override;
    std::optional<serial::PortEntry> awaitedPort() const override;

    int boardId() const override { return m_boardId; }
    void SetBoardId(std::uint8_t id) override
    {
        m_boardId = id;
        m_replies.SetAddress(id);
    }

    // Refused at once, as a line refuses a frame, when the line is lost or
    // the frame is not one the bridge would take (see mqtt::LineFrame).
    void Send(const QByteArray& frame) override;
    // Until the broker has taken the frames published (or refused one: the
    // line is then lost for good, and the refusal thrown).
    void WaitUntilSent(int timeoutMs) override;
    // A remote line is in no list of ports.
    void RefreshPorts() override {}

private:
    void OnMessage(const QString& topic, const QByteArray& payload);
    void OnConnected();
    void OnDisconnected();
    void OnFrameDenied(const QString& reason);
    // Why the line cannot be worked now; none while it can.
    std::optional<QString> Unreachable() const;
    // Reports the line lost or back when that changed.
    void UpdateReach();
    [[noreturn]] void Refuse(const serial::PortEntry& port, const QString& reason);

    std::unique_ptr<mqtt::MqttClient> m_client;
    serial::PortEntry m_port;
    RemotePortName m_name;
    std::optional<mqtt::Topics> m_topics;
    bool m_connected = false;
    std::optional<bool> m_stationOnline;  // none until its retained state came
    std::optional<mqtt::LineState> m_line;
    std::optional<serial::PortProblem> m_lost;  // while the open line cannot be worked
    std::optional<QString> m_denied;  // the broker refused a frame: why
    bool m_reported = false;  // the opening is done: changes of reach are reported
    int m_boardId = -1;
    protocol::ReplyStream m_replies;
};

}  // namespace gripper
