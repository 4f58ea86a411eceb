#pragma once
// A gripper link with no line under it: it keeps the frames it is asked to
// send, refuses when told to, and reports what a test plays into it (bytes
// received, decoded replies, a lost port and its return) at once.

#include "link/Link.h"
#include "serial/CommError.h"

#include <QByteArrayList>

class FakeLink final : public gripper::Link {
public:
    bool Open(const serial::PortEntry& port) override;
    void Close() override;
    bool isOpen() const override { return m_open; }
    QString openDevice() const override { return m_open && !m_awaited ? m_port.location : QString(); }
    std::optional<serial::PortEntry> awaitedPort() const override { return m_awaited; }

    int boardId() const override { return m_boardId; }
    void SetBoardId(std::uint8_t id) override { m_boardId = id; }

    // Refused as the serial control refuses a closed or lost port.
    void Send(const QByteArray& frame) override;
    void RefreshPorts() override {}

    // What the next Open or Send throws instead of doing its work.
    void RefuseNext(const serial::CommError& error) { m_refusal = error; }

    // The board's side: bytes that arrive, a reply decoded from them, the
    // device lost (awaited or not) and back.
    void Receive(const QByteArray& bytes);
    void Reply(int code, const protocol::DecodedResponse& values);
    void Lose(bool awaited);
    void ComeBack();

    QByteArrayList sent;
    QList<serial::PortEntry> opened;

private:
    void ThrowIfRefused();

    bool m_open = false;
    serial::PortEntry m_port;
    std::optional<serial::PortEntry> m_awaited;
    int m_boardId = -1;
    std::optional<serial::CommError> m_refusal;
};
