// grab --wait: the grab, then status polls until the grip holds, the jaw
// stops without a hold, or the time runs out. The final status is printed
// with the outcome.

#include "ctl/Failure.h"
#include "ctl/GripJudge.h"
#include "protocol/Protocol.h"
#include "ctl/CommandContext.h"
#include "ctl/StatusRecord.h"

#include <algorithm>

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

int RunGrabWait(CommandContext& context)
{
    const CtlRequest& request = context.request;
    // The wait's own deadline; each poll still waits the usual time for its reply.
    CtlRequest pollRequest = request;
    pollRequest.timeoutMs = std::min(request.timeoutMs, kDefaultTimeoutMs);
    CommandContext poll{pollRequest, context.session, context.wait, context.replies, context.out};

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
        context.wait.Sleep(std::min(due, deadline));
    } while (SteadyClock::now() < deadline);

    Record record = StatusRecord(request.format, last);
    record.insert(record.begin() + 1, Field{"result", std::string(OutcomeName(outcome)), false});
    context.out.Write(record);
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
    throw Failure(kExitNotHeld, QStringLiteral("no hold within %1 ms").arg(request.timeoutMs));
}

}  // namespace ctl
