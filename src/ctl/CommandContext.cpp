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

QByteArray CommandContext::SendCommand(std::uint8_t code, const std::vector<int>& values)
{
    return RefusalAsFailure(session, [&] { return session.Send(static_cast<std::uint8_t>(request.board), code, values); });
}

void CommandContext::SendFrame(const QByteArray& frame)
{
    RefusalAsFailure(session, [&] { session.link().Send(frame); });
}

SteadyClock::time_point CommandContext::ReplyDeadline() const
{
    return SteadyClock::now() + std::chrono::milliseconds(request.timeoutMs);
}

}  // namespace ctl
