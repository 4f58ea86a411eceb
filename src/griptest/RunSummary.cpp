/*
 * Gathers a run's figures one cycle at a time. Add updates the counts, the per-measure Statistic
 * objects, the kept failure reasons and the chart figures. The capability and repeatability
 * queries read those statistics against the plan held by reference. SummaryFailures puts the
 * summary judgements into words for the verdict.
 */
#include "griptest/RunSummary.h"

#include <cmath>
#include <cstdio>
#include <limits>

namespace griptest {

namespace {

float ChartFigure(const std::optional<double>& value)
{
    return value ? static_cast<float>(*value) : std::numeric_limits<float>::quiet_NaN();
}

std::string SummaryText(double value)
{
    char text[32];
    // Three significant digits, so 1.23456 reads "1.23".
    std::snprintf(text, sizeof text, "%.3g", value);
    return text;
}

}  // namespace

RunSummary::RunSummary(const GripPlan& plan) : m_plan(plan)
{
}

void RunSummary::Add(const CycleResult& result)
{
    ++m_cycles;
    // A cycle that never gripped counts as missed.
    m_missed += result.gripped ? 0 : 1;
    m_slipped += result.slipped ? 1 : 0;
    m_failed += result.failed() ? 1 : 0;
    m_marginal += result.outcome == Judgement::Marginal ? 1 : 0;
    // A missed cycle's grip, outside the part's window, is no grip of the
    // part: it stays out of the figures.
    for (Measure measure : kMeasures) {
        const std::optional<double>& value = result.ValueOf(measure);
        // Figures from cycles that never gripped stay out of the statistics. Their failed
        // judgements are still counted just below.
        if (value && result.gripped)
            m_statistics[Index(measure)].Add(*value);
        if (result.JudgementOf(measure) == Judgement::Fail)
            ++m_measureFailures[Index(measure)];
    }
    if (result.failed() && static_cast<int>(m_failedCycles.size()) < kKeptFailures) {
        std::string reasons;
        for (const std::string& failure : result.failures)
            reasons += (reasons.empty() ? "" : "; ") + failure;
        m_failedCycles.push_back({result.cycle, reasons});
    }
    // Each cycle adds one figure, NaN where a value is missing, so the charts have one point per
    // cycle.
    m_figures.push_back({ChartFigure(result.ValueOf(Measure::GripTime)), ChartFigure(result.ValueOf(Measure::OpeningAtGrip)),
                         result.failed()});
}

std::optional<double> RunSummary::CpkOf(Measure measure) const
{
    const Statistic& statistic = StatisticOf(measure);
    if (statistic.count() < 2)
        return std::nullopt;
    return Cpk(m_plan.LimitsOf(measure), statistic.mean(), statistic.sigma());
}

std::optional<double> RunSummary::OpeningRepeatability() const
{
    const Statistic& opening = StatisticOf(Measure::OpeningAtGrip);
    if (opening.count() < 2)
        return std::nullopt;
    // For example, a standard deviation of 2 counts gives a repeatability of ±6.
    return 3 * opening.sigma();
}

Judgement RunSummary::JudgeSummary(Measure measure) const
{
    // Unset when the plan has no minimum Cpk, the measure has no limits, or fewer than two figures
    // exist.
    if (!m_plan.summaryLimits.minCpk || !m_plan.LimitsOf(measure).any() || StatisticOf(measure).count() < 2)
        return Judgement::Unset;
    const std::optional<double> cpk = CpkOf(measure);
    // Without scatter the capability is unbounded.
    return !cpk || *cpk >= *m_plan.summaryLimits.minCpk ? Judgement::Pass : Judgement::Fail;
}

std::vector<std::string> RunSummary::SummaryFailures() const
{
    std::vector<std::string> failures;
    for (Measure measure : kMeasures) {
        // Only a Fail here guarantees a Cpk exists, since a missing Cpk is judged as a pass. That
        // makes the dereference valid.
        if (JudgeSummary(measure) == Judgement::Fail)
            failures.push_back(std::string("Cpk of ") + MeasureName(measure) + " " + SummaryText(*CpkOf(measure)) +
                               " below " + SummaryText(*m_plan.summaryLimits.minCpk));
    }
    const std::optional<double> repeatability = OpeningRepeatability();
    if (m_plan.summaryLimits.maxOpeningRepeatability && repeatability &&
        *repeatability > *m_plan.summaryLimits.maxOpeningRepeatability)
        failures.push_back("opening at grip repeatability ±" + SummaryText(*repeatability) + " above ±" +
                           SummaryText(*m_plan.summaryLimits.maxOpeningRepeatability));
    return failures;
}

}  // namespace griptest
