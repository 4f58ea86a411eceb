/*
 * Routes a Link's decoded replies, losses and returns into the polling state. Replies reach the
 * reply watch before being passed on, a loss holds polling that was on, and a return resumes it
 * only when the loss was awaited. SetPolling drives both the poll timer and the watch, and signals
 * only real changes of state.
 */
#include "session/Session.h"

#include "protocol/Commands.h"

namespace gripper {

Session::Session(Link& link, QObject* parent)
    : QObject(parent), m_link(link), m_replyWatch([this] { emit SilenceChanged(m_replyWatch.silent()); })
{
    connect(&m_pollTimer, &QTimer::timeout, this, &Session::PollDue);
    // Connected before any front end's listener, so that the polling state
    // is settled when theirs run.
    connect(&m_link, &Link::ReplyDecoded, this, [this](int address, int code, const protocol::DecodedResponse& values) {
        m_replyWatch.ReplyCame();
        emit ReplyDecoded(address, code, values);
    });
    connect(&m_link, &Link::Lost, this, [this](const serial::PortProblem&, bool awaited) { OnLost(awaited); });
    connect(&m_link, &Link::Back, this, &Session::OnBack);
}

bool Session::Open(const serial::PortEntry& port)
{
    return m_link.Open(port);
}

void Session::Close()
{
    m_resumeWhenBack = false;
    // Only On becomes Held; Off stays Off and Held stays Held.
    if (m_polling == Polling::On)
        SetPolling(Polling::Held);
    m_link.Close();
}

void Session::Send(std::uint8_t board, std::uint8_t code, const std::vector<int>& values)
{
    const std::vector<std::uint8_t> frame = protocol::EncodeCommand(board, code, values);
    m_link.SetBoardId(board);
    m_link.Send(QByteArray(reinterpret_cast<const char*>(frame.data()), static_cast<qsizetype>(frame.size())));
    emit CommandSent(board, code);
}

void Session::StartPolling(int periodMs)
{
    m_pollTimer.setInterval(periodMs);
    SetPolling(Polling::On);
}

void Session::StopPolling()
{
    m_resumeWhenBack = false;
    SetPolling(Polling::Off);
}

void Session::SetPolling(Polling polling)
{
    // Timer and watch restart even when the state is unchanged, so a second StartPolling applies
    // its new period and starts the silence second over.
    if (polling == Polling::On) {
        m_pollTimer.start();
        m_replyWatch.Start();
    } else {
        m_pollTimer.stop();
        m_replyWatch.Stop();
    }
    if (m_polling == polling)
        return;
    m_polling = polling;
    emit PollingChanged(polling);
}

// The device went away: no tick runs into the lost port; polling comes back
// with a port that is awaited.
void Session::OnLost(bool awaited)
{
    if (m_polling != Polling::On)
        return;
    // A loss that is not awaited leaves polling held until a front end starts it again.
    m_resumeWhenBack = awaited;
    SetPolling(Polling::Held);
}

void Session::OnBack()
{
    if (!m_resumeWhenBack)
        return;
    m_resumeWhenBack = false;
    SetPolling(Polling::On);
}

}  // namespace gripper
