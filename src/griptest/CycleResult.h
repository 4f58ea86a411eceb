#pragma once
// What one cycle of a grip test measured, and how it was judged.

#include "griptest/Limits.h"
#include "griptest/Measure.h"

#include <array>
#include <optional>
#include <string>
#include <vector>

namespace griptest {

struct CycleResult {
    int cycle = 0;                                        // 1 for the first
    bool gripped = false;
    bool slipped = false;
    bool released = false;
    std::array<std::optional<double>, kMeasureCount> values;  // none: not measured
    std::array<Judgement, kMeasureCount> judgements{};        // Unset where not measured
    Judgement outcome = Judgement::Unset;                     // Pass, Marginal or Fail
    std::vector<std::string> failures;                         // why it failed, in words

    const std::optional<double>& ValueOf(Measure measure) const { return values[Index(measure)]; }
    Judgement JudgementOf(Measure measure) const { return judgements[Index(measure)]; }
    bool failed() const { return outcome == Judgement::Fail; }
};

}  // namespace griptest
