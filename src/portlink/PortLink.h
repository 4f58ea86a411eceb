#pragma once
// The link the front ends work: the port named decides what is under it, a
// serial port (SerialLink) or a line served by a bridge on an MQTT broker
// (mqtt://host[:port]/<station>/<n>, RemoteLink). Everything one of them
// reports is reported here; the ports listed are always the serial ones.

#include "link/Link.h"
#include "link/SerialLink.h"

#include <memory>

namespace gripper {

class PortLink final : public Link {
    Q_OBJECT

public:
    explicit PortLink(QObject* parent = nullptr);
    ~PortLink() override;

    // A port of the other kind than the one open closes that one first.
    bool Open(const serial::PortEntry& port) override;
    void Close() override { m_active->Close(); }
    bool isOpen() const override { return m_active->isOpen(); }
    QString openDevice() const override { return m_active->openDevice(); }
    std::optional<serial::PortEntry> awaitedPort() const override { return m_active->awaitedPort(); }

    int boardId() const override { return m_active->boardId(); }
    void SetBoardId(std::uint8_t id) override;

    void Send(const QByteArray& frame) override { m_active->Send(frame); }
    void WaitUntilSent(int timeoutMs) override { m_active->WaitUntilSent(timeoutMs); }
    void RefreshPorts() override { m_serial.RefreshPorts(); }

private:
    // The link for `port`: the remote one made when first needed. Throws the
    // refusal of a remote port where this build has no remote lines.
    Link& LinkFor(const serial::PortEntry& port);
    void Forward(Link& link);

    SerialLink m_serial;
    std::unique_ptr<Link> m_remote;
    Link* m_active = &m_serial;
};

}  // namespace gripper
