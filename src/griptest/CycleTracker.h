#pragma once
// Follows one grab/hold/release cycle through the board's status samples
// and measures it: the grip (the strain first reaching the threshold) or
// the miss (the jaws stopping without it, or gripping outside the part's
// window), the hold, and the release (the opening back at MAX). It tells
// the runner when to act: the hold starts at the grip, a miss is released
// at once, the cycle ends when the jaws are open.

#include "griptest/CycleResult.h"
#include "griptest/GripPlan.h"
#include "griptest/StatusSample.h"

#include <deque>
#include <optional>
#include <string>

namespace griptest {

class CycleTracker {
public:
    enum class Phase {
        Idle,       // no grab sent yet
        Closing,    // the grab is out, no grip yet
        Holding,    // gripped: the open command goes out after the hold
        Missed,     // no grip: the open command goes out now
        Releasing,  // the open command is out
        Done,       // open again, or it never opened within the timeout
    };

    CycleTracker(const GripPlan& plan, OpeningLimits limits);

    void GrabSent(double ms);
    void OpenSent(double ms);
    // Takes the next status sample; returns the phase after it.
    Phase Feed(const StatusSample& sample);

    Phase phase() const { return m_phase; }
    // When the strain reached the threshold, for the hold to count from.
    std::optional<double> gripAtMs() const { return m_gripAt; }

    // The cycle measured and judged against the plan's limits.
    CycleResult Result(int cycle) const;

private:
    void Close(const StatusSample& sample);
    void Hold(const StatusSample& sample);
    void Release(const StatusSample& sample);
    void Miss(std::string reason);

    const GripPlan& m_plan;
    OpeningLimits m_limits;
    Phase m_phase = Phase::Idle;
    double m_grabAt = 0;
    double m_openAt = 0;
    double m_lastChange = 0;
    std::deque<StatusSample> m_history;       // the last samples before, in this phase
    std::optional<double> m_gripAt;
    std::optional<int> m_openingAtGrip;
    std::optional<int> m_peakStrain;
    std::optional<int> m_lowestStrain;
    std::optional<int> m_holdOpening;         // the last opening seen while held
    std::optional<double> m_drift;
    std::optional<double> m_releaseMs;
    bool m_gripped = false;
    bool m_held = false;                      // it was held until the open command
    std::string m_missReason;
    std::string m_releaseProblem;
};

}  // namespace griptest
