/*
 * Plays a gripper link in memory. Open and Send record what they are given and emit the signals
 * the real link would. The board-side methods emit received bytes, decoded replies, loss and
 * return as soon as they are called.
 */
#include "support/FakeLink.h"

// A refusal is used once: it is cleared before it is thrown, so only the next Open or Send fails.
void FakeLink::ThrowIfRefused()
{
    if (!m_refusal)
        return;
    const serial::CommError error = *m_refusal;
    m_refusal.reset();
    throw error;
}

bool FakeLink::Open(const serial::PortEntry& port)
{
    try {
        ThrowIfRefused();
    } catch (const serial::CommError& error) {
        // Emits Refused with the error's port problem, or a default one when it has none, then
        // rethrows to the caller.
        emit Refused(error.problem().value_or(serial::PortProblem{}));
        throw;
    }
    m_open = true;
    m_port = port;
    opened.append(port);
    emit Opened();
    return true;
}

void FakeLink::Close()
{
    m_open = false;
    m_awaited.reset();
}

void FakeLink::Send(const QByteArray& frame)
{
    ThrowIfRefused();
    // While a lost port is awaited, Send refuses even though m_open stays true.
    if (!m_open || m_awaited)
        throw serial::CommError(serial::CommError::Kind::Refused,
                                QStringLiteral("Operation valid only when the port is open"));
    sent.append(frame);
    emit BytesSent(frame);
}

void FakeLink::Receive(const QByteArray& bytes)
{
    emit BytesReceived(bytes);
    emit BytesTaken(bytes);
}

void FakeLink::Reply(int code, const protocol::DecodedResponse& values)
{
    emit FrameEnded(protocol::FeedResult::FrameGood);
    emit ReplyDecoded(m_boardId, code, values);
}

void FakeLink::Lose(bool awaited)
{
    serial::PortProblem problem;
    problem.kind = serial::PortProblem::Kind::Lost;
    problem.device = m_port.location;
    problem.reason = QStringLiteral("gone");
    if (awaited)
        m_awaited = m_port;
    emit Lost(problem, awaited);
}

void FakeLink::ComeBack()
{
    m_awaited.reset();
    emit Back();
}
