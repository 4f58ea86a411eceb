// status, once or as a watch: one request, one reply, one line; a watch
// sends its requests on a fixed beat (--interval after the previous one was
// due, not after the previous reply) so that the period does not drift.

#include "ctl/Failure.h"
#include "protocol/Protocol.h"
#include "ctl/Session.h"
#include "ctl/StatusRecord.h"
#include "ctl/StopSignal.h"

#include <algorithm>
#include <ctime>

namespace ctl {

namespace {

// Sleeps until `when` unless Ctrl+C comes first.
void SleepUntil(SteadyClock::time_point when)
{
    const auto since = when.time_since_epoch();
    timespec at{};
    at.tv_sec = std::chrono::duration_cast<std::chrono::seconds>(since).count();
    at.tv_nsec = static_cast<long>((since - std::chrono::seconds(at.tv_sec)).count());
    // steady_clock is CLOCK_MONOTONIC on Linux.
    while (::clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &at, nullptr) != 0 && !StopRequested()) {
    }
}

}  // namespace

Reply RequestStatus(Session& session)
{
    session.SendCommand(protocol::CMD_READ_STATUS, {});
    auto reply = session.replies.NextOf(session.request.board, {protocol::CMD_READ_STATUS}, session.ReplyDeadline());
    if (!reply)
        throw Failure(kExitNoReply, QStringLiteral("board %1 gave no status reply within %2 ms")
                                        .arg(session.request.board)
                                        .arg(session.request.timeoutMs));
    return *reply;
}

int RunStatus(Session& session)
{
    const CtlRequest& request = session.request;
    if (!request.watch) {
        session.out.Write(StatusRecord(request.format, RequestStatus(session)));
        return kExitDone;
    }

    const auto interval = std::chrono::milliseconds(request.intervalMs);
    const SteadyClock::time_point start = SteadyClock::now();
    SteadyClock::time_point due = start;
    for (long long n = 0; (request.count == 0 || n < request.count) && !StopRequested(); ++n) {
        const Reply reply = RequestStatus(session);
        session.out.Write(StatusRecord(request.format, reply, MillisecondsSince(start, reply.arrived)));
        due += interval;
        // A beat missed (a slow reply) is not caught up with a burst.
        due = std::max(due, SteadyClock::now());
        SleepUntil(due);
    }
    return kExitDone;
}

}  // namespace ctl
