// status, once or as a watch: one request, one reply, one line; a watch
// sends its requests on a fixed beat (--interval after the previous one was
// due, not after the previous reply) so that the period does not drift. A
// single reading is a watch of one, so that its line has the same fields.

#include "ctl/Failure.h"
#include "protocol/Protocol.h"
#include "ctl/CommandContext.h"
#include "ctl/StatusRecord.h"

#include <algorithm>

namespace ctl {

Reply RequestStatus(CommandContext& context)
{
    context.SendCommand(protocol::CMD_READ_STATUS, {});
    auto reply = context.replies.NextOf({protocol::CMD_READ_STATUS}, context.ReplyDeadline());
    if (!reply)
        throw Failure(kExitNoReply, QStringLiteral("board %1 gave no status reply within %2 ms")
                                        .arg(context.request.board)
                                        .arg(context.request.timeoutMs));
    return *reply;
}

int RunStatus(CommandContext& context)
{
    const CtlRequest& request = context.request;
    const long long count = request.watch ? request.count : 1;
    const auto interval = std::chrono::milliseconds(request.intervalMs);
    const SteadyClock::time_point start = SteadyClock::now();
    SteadyClock::time_point due = start;
    for (long long n = 1;; ++n) {
        const Reply reply = RequestStatus(context);
        context.out.Write(StatusRecord(request.format, reply, MillisecondsSince(start, reply.arrived)));
        if (n == count)
            return kExitDone;
        due += interval;
        // A beat missed (a slow reply) is not caught up with a burst.
        due = std::max(due, SteadyClock::now());
        context.wait.Sleep(due);
    }
}

}  // namespace ctl
