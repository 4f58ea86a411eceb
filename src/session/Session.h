#pragma once
// A session with the gripper boards on one link, as every front end works
// it (the console, varnexctl, the grip test): the board address in use,
// commands built from the protocol's table and sent paced, status polling
// and its states, the watch for a board that stopped answering, and polling
// resumed when a lost port comes back. It knows no widget: front ends ask it
// to act and follow its signals.

#include "link/Link.h"
#include "protocol/LineConstants.h"
#include "protocol/ResponseDecoder.h"
#include "session/ReplyWatch.h"

#include <QObject>
#include <QString>
#include <QTimer>

#include <cstdint>
#include <vector>

namespace gripper {

class Session final : public QObject {
    Q_OBJECT

public:
    // Off: not polling. On: one status request due each period. Held:
    // switched on, but its ticks stopped because the port was closed or lost.
    enum class Polling { Off, On, Held };

    explicit Session(Link& link, QObject* parent = nullptr);

    Link& link() { return m_link; }
    const Link& link() const { return m_link; }

    // Opens the port (see Link::Open); polling held by a closing stays held.
    bool Open(const serial::PortEntry& port);
    // Closes the port: polling that was on is held, and a lost port is no
    // longer awaited (nor its polling resumed).
    void Close();

    // The address commands went to last, and replies are taken from; -1
    // before the first command.
    int boardId() const { return m_link.boardId(); }
    // The address as the operator last entered it, whatever its form, for
    // descriptions made before any command was sent.
    QString enteredBoard() const { return m_enteredBoard; }
    void SetEnteredBoard(const QString& text) { m_enteredBoard = text; }

    // Builds the command `code` for `board` from the protocol's table
    // (`values` one for each of its payload fields, in frame order) and sends
    // it paced; `board` becomes the address in use. An emergency stop goes
    // ahead of frames still waiting. A refusal of the line is thrown as
    // serial::CommError.
    void Send(std::uint8_t board, std::uint8_t code, const std::vector<int>& values = {});

    // Status polling: PollDue once each period while On, never to catch up
    // with ticks that came late.
    Polling polling() const { return m_polling; }
    void StartPolling(int periodMs = protocol::kPollPeriodMs);
    void StopPolling();

    // While polling is on, a second without a valid reply makes the board
    // silent; the next valid reply ends that.
    bool silent() const { return m_replyWatch.silent(); }

signals:
    // A status request is due: the front end sends it to the board it means.
    void PollDue();
    void PollingChanged(gripper::Session::Polling polling);
    void SilenceChanged(bool silent);
    // A reply from the address in use, decoded.
    void ReplyDecoded(int address, int code, const protocol::DecodedResponse& values);
    // A command was handed to the link for `board` (an emergency stop
    // among them): what runs on the session beside a front end learns of
    // commands it did not send.
    void CommandSent(int board, int code);

private:
    void SetPolling(Polling polling);
    void OnLost(bool awaited);
    void OnBack();

    Link& m_link;
    QString m_enteredBoard;
    Polling m_polling = Polling::Off;
    QTimer m_pollTimer;
    // Polling that the loss of the port held, resumed when the port is back.
    bool m_resumeWhenBack = false;
    ReplyWatch m_replyWatch;
};

}  // namespace gripper
