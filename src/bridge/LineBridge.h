#pragma once
// One serial line of the bridge: its port opened by name (and tried again
// every few seconds while it cannot be), a gripper session on it, and the
// line's boards polled in turn.
//
// A session takes replies from one address at a time, the one its last
// frame went to. So the boards are polled round-robin: the session ticks
// once for each board in a polling period, and each tick sends a status
// request to the next board, which makes that board's address the one
// replies are taken from until the next frame goes out. A board answers
// within a few milliseconds of its request, well inside the period's share
// (50 ms for four boards at 200 ms); a reply that comes after the next
// request has gone out is not taken. A board worked from afar is left out of
// the round while it is (see SendFromAfar).

#include "bridge/BoardWatch.h"
#include "bridge/BridgeConfig.h"
#include "link/SerialLink.h"
#include "protocol/ResponseDecoder.h"
#include "session/Session.h"

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include <cstdint>
#include <memory>
#include <vector>

namespace bridge {

class LineBridge final : public QObject {
    Q_OBJECT

public:
    explicit LineBridge(const LineConfig& config, QObject* parent = nullptr);

    const LineConfig& config() const { return m_config; }
    bool Serves(int board) const;
    BoardState state(int board) const;
    // The port is open and not lost.
    bool open() const { return m_open; }

    // Opens the port and starts polling.
    void Start();

    // Sends the command to one of the line's boards, as the session sends
    // it (an emergency stop ahead of waiting frames). Returns why it could
    // not be sent; empty when it was.
    QString Send(int board, std::uint8_t code, const std::vector<int>& values);

    // A frame from a console or varnexctl working the line from afar: sent
    // as Send sends, and `board` left to them for kRemoteHoldMs from now,
    // the line polling only its other boards meanwhile, so that what comes
    // back from the board answers their requests alone.
    QString SendFromAfar(int board, std::uint8_t code, const std::vector<int>& values);
    static constexpr int kRemoteHoldMs = 1000;

    // The line's session, for a grip test run on one of its boards.
    gripper::Session& session() { return m_session; }
    // While held, the line sends no status requests of its own: a grip test
    // samples its board itself (see BoardGripTest).
    void HoldPolling(bool held) { m_pollingHeld = held; }

signals:
    // A status reply from `board`, read at `msSinceEpoch`.
    void StatusRead(int board, qint64 msSinceEpoch, const protocol::GripperStatus& status);
    void StateChanged(int board, bridge::BoardState state);
    // The port came open, or was lost.
    void OpenChanged(bool open);
    // The bytes the line received, as they came.
    void BytesReceived(const QByteArray& bytes);

private:
    void TryOpen();
    void PollNextBoard();
    void OnReply(int address, const protocol::DecodedResponse& values);
    void OnLost(const serial::PortProblem& problem, bool awaited);
    void OnBack();
    BoardWatch* Watch(int board) const;
    QString Name() const;
    void SetOpen(bool open);

    LineConfig m_config;
    gripper::SerialLink m_link;
    gripper::Session m_session;
    std::vector<std::unique_ptr<BoardWatch>> m_watches;  // one for each board, in config order
    std::size_t m_nextBoard = 0;
    QTimer m_openRetry;
    QString m_lastOpenProblem;  // said once, not at every retry
    bool m_open = false;
    // When each board (in config order) is the line's own again to poll:
    // until then it is worked from afar.
    std::vector<qint64> m_remoteUntilMs;
    QElapsedTimer m_clock;
    bool m_pollingHeld = false;
};

}  // namespace bridge
