#pragma once
// The waits of a varnexctl command, on the event loop: while a command waits
// for the board or for its next reading, the link goes on reading, pacing its
// frames and watching its port. A wait ends as soon as what it waits for has
// come, at its deadline, when the port is lost, or when a stop comes
// (ctl/StopSignal.h).

#include "ctl/TimeStamp.h"
#include "link/Link.h"

#include <QEventLoop>
#include <QObject>
#include <QTimer>

#include <functional>
#include <memory>
#include <optional>

namespace ctl {

class LineWait final : public QObject {
    Q_OBJECT

public:
    explicit LineWait(gripper::Link& link);
    ~LineWait() override;

    // Runs the event loop until `done()` holds (true) or the deadline passes
    // (false); `done` is asked before the first turn of the event loop and
    // after each. Throws the stop failure (ThrowIfStopped) on a stop, and
    // Failure(kExitPortLost) once the port is lost.
    bool Until(const std::function<bool()>& done, SteadyClock::time_point deadline);
    // Lets the time pass until `when`; throws as Until does.
    void Sleep(SteadyClock::time_point when);

private:
    QEventLoop m_loop;
    // Ends the turn of the event loop that runs at the deadline.
    QTimer m_deadline;
    std::optional<serial::PortProblem> m_lost;
    // Ends the turn of the event loop that runs when a stop comes.
    std::unique_ptr<QObject> m_stopWatch;
};

}  // namespace ctl
