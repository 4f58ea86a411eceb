/*
 * Judges each status reply after a grab. It keeps the last opening and strain, and the time they
 * last changed, and compares the strain against its threshold.
 */
#include "ctl/GripJudge.h"

namespace ctl {

GripJudge::GripJudge(int lowerLimit, std::chrono::milliseconds settle) : m_lowerLimit(lowerLimit), m_settle(settle)
{
}

GripOutcome GripJudge::Observe(const protocol::GripperStatus& status, SteadyClock::time_point at)
{
    // The first status, or any change in the opening or strain, restarts the settle clock.
    if (!m_last || m_last->opening != status.opening || m_last->strain != status.strain) {
        m_last = status;
        m_unchangedSince = at;
    }
    // Held is tested first, so reaching the threshold counts as held even at the lower limit.
    if (status.strain >= status.strainThreshold)
        return GripOutcome::Held;
    if (status.opening <= m_lowerLimit || at - m_unchangedSince >= m_settle)
        return GripOutcome::Stopped;
    return GripOutcome::Moving;
}

}  // namespace ctl
