#include "ctl/LineWait.h"

#include "ctl/Failure.h"
#include "ctl/PortProblemWords.h"
#include "ctl/StopSignal.h"

namespace ctl {

LineWait::LineWait(gripper::Link& link) : m_stopWatch(WatchForStop([this] { Wake(); }))
{
    m_deadline.setSingleShot(true);
    m_deadline.setTimerType(Qt::PreciseTimer);
    connect(&m_deadline, &QTimer::timeout, this, &LineWait::Wake);
    connect(&link, &gripper::Link::BytesReceived, this, &LineWait::Wake);
    connect(&link, &gripper::Link::Lost, this, [this](const serial::PortProblem& problem) {
        m_lost = problem;
        Wake();
    });
}

LineWait::~LineWait() = default;

bool LineWait::Until(const std::function<bool()>& done, SteadyClock::time_point deadline)
{
    for (;;) {
        if (done())
            return true;
        ThrowIfStopped();
        if (m_lost)
            throw Failure(kExitPortLost, PortProblemWords(*m_lost));
        if (SteadyClock::now() >= deadline)
            return false;
        m_deadline.start(MillisecondsUntil(deadline));
        m_loop.exec();
        m_deadline.stop();
    }
}

void LineWait::Sleep(SteadyClock::time_point when)
{
    Until([] { return false; }, when);
}

void LineWait::Wake()
{
    m_loop.quit();
}

}  // namespace ctl
