// grab --wait: the grab, then status polls until the grip holds, the jaw
// stops without a hold, or the time runs out. The final status is printed
// with the outcome.

#include "ctl/Failure.h"
#include "ctl/GripJudge.h"
#include "protocol/Protocol.h"
#include "ctl/Session.h"
#include "ctl/StatusRecord.h"
#include "ctl/StopSignal.h"

#include <algorithm>
#include <thread>

namespace ctl {

namespace {

// Unchanged values for this long (and at least three polls) mean the jaw stopped.
constexpr auto kSettle = std::chrono::milliseconds(300);

const char* OutcomeName(GripOutcome outcome)
{
    switch (outcome) {
    case GripOutcome::Held:
        return "held";
    case GripOutcome::Stopped:
        return "stopped";
    case GripOutcome::Moving:
        break;
    }
    return "timeout";
}

}  // namespace

int RunGrabWait(Session& session)
{
    const CtlRequest& request = session.request;
    // The wait's own deadline; each poll still waits the usual time for its reply.
    CtlRequest pollRequest = request;
    pollRequest.timeoutMs = std::min(request.timeoutMs, kDefaultTimeoutMs);
    Session poll{pollRequest, session.line, session.replies, session.out};

    const protocol::OpeningLimits limits = ReadLimits(poll);
    const auto interval = std::chrono::milliseconds(request.intervalMs);
    GripJudge judge(limits.min, std::max<std::chrono::milliseconds>(kSettle, 3 * interval));

    poll.SendCommand(request.hold ? protocol::CMD_GRAB_HOLD : protocol::CMD_GRAB, {request.speed, request.force});
    const auto deadline = SteadyClock::now() + std::chrono::milliseconds(request.timeoutMs);
    GripOutcome outcome = GripOutcome::Moving;
    Reply last;
    do {
        const auto due = SteadyClock::now() + interval;
        last = RequestStatus(poll);
        outcome = judge.Observe(std::get<protocol::GripperStatus>(last.values), last.arrived);
        if (outcome != GripOutcome::Moving)
            break;
        std::this_thread::sleep_until(std::min(due, deadline));
    } while (SteadyClock::now() < deadline && !StopRequested());

    Record record = StatusRecord(request.format, last);
    record.insert(record.begin() + 1, Field{"result", std::string(OutcomeName(outcome)), false});
    session.out.Write(record);
    switch (outcome) {
    case GripOutcome::Held:
        return kExitDone;
    case GripOutcome::Stopped:
        throw Failure(kExitNotHeld, QStringLiteral("the jaw stopped without a hold (strain %1 below the threshold %2)")
                                        .arg(std::get<protocol::GripperStatus>(last.values).strain)
                                        .arg(std::get<protocol::GripperStatus>(last.values).strainThreshold));
    case GripOutcome::Moving:
        break;
    }
    if (StopRequested())
        throw Failure(kExitNotHeld, QStringLiteral("stopped by a signal before the grip held"));
    throw Failure(kExitNotHeld, QStringLiteral("no hold within %1 ms").arg(request.timeoutMs));
}

}  // namespace ctl
