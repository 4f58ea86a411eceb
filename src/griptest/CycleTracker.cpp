#include "griptest/CycleTracker.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace griptest {

namespace {

// The samples kept before the latest, for the pace of a motion.
constexpr std::size_t kHistory = 5;

std::string MeasuredText(double value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.4g", value);
    return text;
}

// When a steadily rising figure reached `level`. A board stops at the level,
// so `current` may have been there for a while: the pace is taken from the
// samples before it over the last steps that all rose (a longer span than
// one step, as the figures are whole counts), else from the last step; the
// moment lies between the sample before and `current`, or after `current`
// when that is still short of the level.
double Crossing(const std::deque<StatusSample>& history, const StatusSample& current, double level,
                int StatusSample::*figure)
{
    if (history.empty() || !(history.back().*figure < current.*figure))
        return current.ms;
    const StatusSample& previous = history.back();
    std::size_t from = history.size() - 1;
    while (from >= 2 && history[from - 1].*figure < history[from].*figure &&
           history[from - 2].*figure < history[from - 1].*figure)
        --from;
    const bool rising = from < history.size() - 1;
    const StatusSample& start = rising ? history[from] : previous;
    const StatusSample& end = rising ? previous : current;
    const double pace = double(end.*figure - start.*figure) / (end.ms - start.ms);
    if (!(pace > 0) || !std::isfinite(pace))
        return current.ms;
    // Short of the level yet (within the tolerance): it is reached after
    // `current`, at the same pace.
    if (current.*figure < level)
        return current.ms + (level - current.*figure) / pace;
    return std::clamp(previous.ms + (level - previous.*figure) / pace, previous.ms, current.ms);
}

}  // namespace

CycleTracker::CycleTracker(const GripPlan& plan, OpeningLimits limits) : m_plan(plan), m_limits(limits)
{
}

void CycleTracker::GrabSent(double ms)
{
    m_phase = Phase::Closing;
    m_grabAt = ms;
    m_lastChange = ms;
    m_history.clear();
}

void CycleTracker::OpenSent(double ms)
{
    if (m_phase == Phase::Holding) {
        m_held = true;
        m_drift = *m_holdOpening - *m_openingAtGrip;
    }
    m_phase = Phase::Releasing;
    m_openAt = ms;
    m_history.clear();
}

CycleTracker::Phase CycleTracker::Feed(const StatusSample& sample)
{
    switch (m_phase) {
    case Phase::Closing:
        Close(sample);
        break;
    case Phase::Holding:
        Hold(sample);
        break;
    case Phase::Releasing:
        Release(sample);
        break;
    case Phase::Idle:
    case Phase::Missed:
    case Phase::Done:
        return m_phase;
    }
    m_history.push_back(sample);
    if (m_history.size() > kHistory)
        m_history.pop_front();
    return m_phase;
}

void CycleTracker::Miss(std::string reason)
{
    m_phase = Phase::Missed;
    m_missReason = std::move(reason);
}

void CycleTracker::Close(const StatusSample& sample)
{
    if (sample.strain >= sample.threshold) {
        // The strain rises steadily while the jaws squeeze: it crossed the
        // threshold between this sample and the one before.
        const double at = Crossing(m_history, sample, sample.threshold, &StatusSample::strain);
        m_gripAt = at;
        m_openingAtGrip = sample.opening;
        m_peakStrain = sample.strain;
        m_lowestStrain = sample.strain;
        m_holdOpening = sample.opening;
        if (!m_plan.partWindow.Contains(sample.opening)) {
            Miss("gripped at opening " + std::to_string(sample.opening) + ", outside the part's window");
            return;
        }
        m_gripped = true;
        m_phase = Phase::Holding;
        return;
    }
    if (sample.opening <= m_limits.min + m_plan.openingTolerance) {
        Miss("closed to the MIN limit without reaching the force");
        return;
    }
    if (m_history.empty() || m_history.back().opening != sample.opening || m_history.back().strain != sample.strain)
        m_lastChange = sample.ms;
    if (sample.ms - m_lastChange >= m_plan.stallMs) {
        Miss("the jaws stopped at opening " + std::to_string(sample.opening) + " without reaching the force");
        return;
    }
    if (sample.ms - m_grabAt >= m_plan.timeoutMs)
        Miss("no grip within " + std::to_string(m_plan.timeoutMs) + " ms");
}

void CycleTracker::Hold(const StatusSample& sample)
{
    m_peakStrain = std::max(*m_peakStrain, sample.strain);
    m_lowestStrain = std::min(*m_lowestStrain, sample.strain);
    m_holdOpening = sample.opening;
}

void CycleTracker::Release(const StatusSample& sample)
{
    if (sample.opening >= m_limits.max - m_plan.openingTolerance) {
        // The moment the opening reached MAX, from the pace it was opening at.
        const double at = Crossing(m_history, sample, m_limits.max, &StatusSample::opening);
        m_releaseMs = at - m_openAt;
        m_phase = Phase::Done;
        return;
    }
    if (sample.ms - m_openAt >= m_plan.timeoutMs) {
        m_releaseProblem = "did not open to the MAX limit within " + std::to_string(m_plan.timeoutMs) + " ms";
        m_phase = Phase::Done;
    }
}

CycleResult CycleTracker::Result(int cycle) const
{
    CycleResult result;
    result.cycle = cycle;
    result.gripped = m_gripped;
    result.released = m_releaseMs.has_value();
    auto& values = result.values;
    if (m_gripAt) {
        values[Index(Measure::GripTime)] = *m_gripAt - m_grabAt;
        values[Index(Measure::OpeningAtGrip)] = *m_openingAtGrip;
    }
    if (m_held) {
        values[Index(Measure::PeakStrain)] = *m_peakStrain;
        values[Index(Measure::HoldMinStrain)] = *m_lowestStrain;
        values[Index(Measure::HoldDrift)] = *m_drift;
    }
    values[Index(Measure::ReleaseTime)] = m_releaseMs;

    if (!m_gripped)
        result.failures.push_back("missed: " + (m_missReason.empty() ? std::string("no grip") : m_missReason));
    if (!m_releaseProblem.empty())
        result.failures.push_back(m_releaseProblem);
    bool marginal = false;
    for (Measure measure : kMeasures) {
        const std::optional<double>& value = values[Index(measure)];
        if (!value)
            continue;
        const Limits& limits = m_plan.LimitsOf(measure);
        const Judgement judgement = Judge(limits, *value);
        result.judgements[Index(measure)] = judgement;
        marginal = marginal || judgement == Judgement::Marginal;
        if (judgement == Judgement::Fail)
            result.failures.push_back(std::string(MeasureName(measure)) + " " + MeasuredText(*value) + " outside " +
                                      Validator(limits));
    }
    result.slipped = result.JudgementOf(Measure::HoldMinStrain) == Judgement::Fail ||
                     result.JudgementOf(Measure::HoldDrift) == Judgement::Fail;
    result.outcome = !result.failures.empty() ? Judgement::Fail : marginal ? Judgement::Marginal : Judgement::Pass;
    return result;
}

}  // namespace griptest
