#include "ctl/CommandContext.h"

#include "ctl/Failure.h"
#include "ctl/PortProblemWords.h"

namespace ctl {

namespace {

// A frame refused by the line: the device went away, or it took no bytes
// within the link's output deadline.
template <typename Sending>
auto RefusalAsFailure(const gripper::Session& session, Sending send)
{
    try {
        return send();
    } catch (const serial::CommError& error) {
        if (error.problem())
            throw Failure(kExitPortLost, PortProblemWords(*error.problem()));
        throw Failure(kExitPortLost, QStringLiteral("%1: the line does not take the frame").arg(session.link().openDevice()));
    }
}

}  // namespace

// A frame counts as sent once it has left this program: a command that only
// sends is done then, and a line that refuses it (a broker's ACL) is told.
QByteArray CommandContext::SendCommand(std::uint8_t code, const std::vector<int>& values)
{
    return RefusalAsFailure(session, [&] {
        const QByteArray frame = session.Send(static_cast<std::uint8_t>(request.board), code, values);
        session.link().WaitUntilSent(kSentWaitMs);
        return frame;
    });
}

void CommandContext::SendFrame(const QByteArray& frame)
{
    RefusalAsFailure(session, [&] {
        session.link().Send(frame);
        session.link().WaitUntilSent(kSentWaitMs);
    });
}

SteadyClock::time_point CommandContext::ReplyDeadline() const
{
    return SteadyClock::now() + std::chrono::milliseconds(request.timeoutMs);
}

}  // namespace ctl
