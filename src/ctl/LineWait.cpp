#include "ctl/LineWait.h"

#include "ctl/Failure.h"
#include "ctl/PortProblemWords.h"
#include "ctl/StopSignal.h"

namespace ctl {

LineWait::LineWait(gripper::Link& link) : m_stopWatch(WatchForStop())
{
    m_deadline.setSingleShot(true);
    m_deadline.setTimerType(Qt::PreciseTimer);
    connect(&link, &gripper::Link::Lost, this, [this](const serial::PortProblem& problem) { m_lost = problem; });
}

LineWait::~LineWait() = default;

// One turn of the event loop at a time, each ending once it has handled
// what came (bytes, a loss, a stop, the deadline), so that nothing needs to
// ask the loop to end.
bool LineWait::Until(const std::function<bool()>& done, SteadyClock::time_point deadline)
{
    for (;;) {
        if (done())
            break;
        ThrowIfStopped();
        if (m_lost)
            throw Failure(kExitPortLost, PortProblemWords(*m_lost));
        if (SteadyClock::now() >= deadline)
            break;
        // A deadline beyond one timer's reach is taken in steps.
        if (!m_deadline.isActive())
            m_deadline.start(MillisecondsUntil(deadline));
        m_loop.processEvents(QEventLoop::WaitForMoreEvents);
    }
    m_deadline.stop();
    return done();
}

void LineWait::Sleep(SteadyClock::time_point when)
{
    Until([] { return false; }, when);
}

}  // namespace ctl
