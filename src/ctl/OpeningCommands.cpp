// The opening limits: read them, or set them and check the board's echo.

#include "ctl/Failure.h"
#include "protocol/Protocol.h"
#include "ctl/CommandContext.h"

namespace ctl {

namespace {

// Both limits go out as whole numbers (long long), so they print as integers and labelled: text
// "max 80  min 10", JSON {"max":80,"min":10}.
Record LimitsRecord(const protocol::OpeningLimits& limits)
{
    return {{"max", static_cast<long long>(limits.max)}, {"min", static_cast<long long>(limits.min)}};
}

}  // namespace

protocol::OpeningLimits ReadLimits(CommandContext& context)
{
    context.SendCommand(protocol::CMD_READ_OPENING, {});
    // Waits until the reply deadline for a reply with either code whose values decode. Replies of
    // other codes are taken off the queue and passed over, and the values found are read as
    // opening limits.
    const auto reply = context.replies.NextOf({protocol::CMD_READ_OPENING, protocol::RSP_OPENING_LIMITS},
                                              context.ReplyDeadline());
    if (!reply)
        throw Failure(kExitNoReply, QStringLiteral("board %1 gave no opening limits within %2 ms")
                                        .arg(context.request.board)
                                        .arg(context.request.timeoutMs));
    return std::get<protocol::OpeningLimits>(reply->values);
}

int RunReadOpening(CommandContext& context)
{
    context.out.Write(LimitsRecord(ReadLimits(context)));
    return kExitDone;
}

int RunSetOpening(CommandContext& context)
{
    const CtlRequest& request = context.request;
    context.SendCommand(protocol::CMD_SET_OPENING, {request.max, request.min});
    if (request.board == protocol::BOARD_ID_BROADCAST)
        return kExitDone;  // no board answers a broadcast

    // These are the same codes ReadLimits takes, so a board that answers the set with its limits
    // is accepted as the echo.
    const auto reply = context.replies.NextOf({protocol::RSP_OPENING_LIMITS, protocol::CMD_READ_OPENING},
                                              context.ReplyDeadline());
    if (!reply)
        throw Failure(kExitNoReply, QStringLiteral("board %1 did not confirm the limits within %2 ms")
                                        .arg(request.board)
                                        .arg(request.timeoutMs));
    const auto& echo = std::get<protocol::OpeningLimits>(reply->values);
    // The echo is printed before it is compared, so a mismatch still shows what the board holds.
    // Setting MAX 80 MIN 10 and getting an echo of 80 and 0 prints "max 80  min 0", then fails
    // with kExitNoReply.
    context.out.Write(LimitsRecord(echo));
    if (echo.max != request.max || echo.min != request.min)
        throw Failure(kExitNoReply, QStringLiteral("board %1 answered MAX %2 MIN %3, not the MAX %4 MIN %5 that was set")
                                        .arg(request.board)
                                        .arg(echo.max)
                                        .arg(echo.min)
                                        .arg(request.max)
                                        .arg(request.min));
    return kExitDone;
}

}  // namespace ctl
