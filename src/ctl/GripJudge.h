#pragma once
// Judging a grab from the status replies that follow it: the grip holds
// once the strain reaches the threshold; the jaw has stopped without a hold
// when it is at the lower opening limit, or when neither the opening nor
// the strain has changed for the settle time, with the strain below the
// threshold.

#include "protocol/ResponseDecoder.h"
#include "ctl/TimeStamp.h"

#include <chrono>
#include <optional>

namespace ctl {

enum class GripOutcome { Moving, Held, Stopped };

class GripJudge {
public:
    GripJudge(int lowerLimit, std::chrono::milliseconds settle);

    GripOutcome Observe(const protocol::GripperStatus& status, SteadyClock::time_point at);

private:
    int m_lowerLimit;
    std::chrono::milliseconds m_settle;
    std::optional<protocol::GripperStatus> m_last;
    SteadyClock::time_point m_unchangedSince;
};

}  // namespace ctl
