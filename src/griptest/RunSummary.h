#pragma once
// The summary of a grip test's cycles, kept as they finish: each
// measurement's statistics and capability, the counts of missed, slipped and
// failed cycles, the failed cycles with their reasons, and the few figures a
// cycle that the report's charts draw. It grows by a few bytes a cycle.

#include "griptest/CycleResult.h"
#include "griptest/GripPlan.h"
#include "griptest/Statistic.h"

#include <array>
#include <optional>
#include <string>
#include <vector>

namespace griptest {

// What the report draws of one cycle; NaN where it was not measured.
struct CycleFigure {
    float gripMs;
    float openingAtGrip;
    bool failed;
};

struct FailedCycle {
    int cycle;
    std::string reasons;
};

class RunSummary {
public:
    // The failed cycles whose reasons are kept; the rest are counted.
    static constexpr int kKeptFailures = 1000;

    explicit RunSummary(const GripPlan& plan);

    void Add(const CycleResult& result);

    const GripPlan& plan() const { return m_plan; }
    int cycles() const { return m_cycles; }
    int missed() const { return m_missed; }
    int slipped() const { return m_slipped; }
    int failed() const { return m_failed; }
    int marginal() const { return m_marginal; }

    const Statistic& StatisticOf(Measure measure) const { return m_statistics[Index(measure)]; }
    // The cycles whose measurement broke its limits.
    int FailuresOf(Measure measure) const { return m_measureFailures[Index(measure)]; }
    std::optional<double> CpkOf(Measure measure) const;
    // The opening at grip's repeatability: three standard deviations about
    // its mean (counts); none before two grips.
    std::optional<double> OpeningRepeatability() const;
    // How the run stands against the summary limits: the figures that break
    // them, in words (empty: none).
    std::vector<std::string> SummaryFailures() const;
    // Each summary measurement judged: PASS, FAIL, or UNSET without limits.
    Judgement JudgeSummary(Measure measure) const;

    const std::vector<FailedCycle>& failedCycles() const { return m_failedCycles; }
    const std::vector<CycleFigure>& figures() const { return m_figures; }

private:
    const GripPlan& m_plan;
    int m_cycles = 0;
    int m_missed = 0;
    int m_slipped = 0;
    int m_failed = 0;
    int m_marginal = 0;
    std::array<Statistic, kMeasureCount> m_statistics;
    std::array<int, kMeasureCount> m_measureFailures{};
    std::vector<FailedCycle> m_failedCycles;
    std::vector<CycleFigure> m_figures;
};

}  // namespace griptest
