/*
 * Turns a finished run's summary into a verdict. The summary's failed-limit texts come first,
 * preceded by a line naming failed cycles. Any reason at all makes the verdict FAIL.
 */
#include "griptest/Verdict.h"

namespace griptest {

Verdict JudgeRun(const RunSummary& summary)
{
    Verdict verdict;
    for (const FailedCycle& cycle : summary.failedCycles())
        verdict.failedCycles.push_back(cycle.cycle);
    verdict.reasons = summary.SummaryFailures();
    if (summary.failed() > 0) {
        // The cycles named, the first ones of a long list.
        constexpr std::size_t kNamed = 20;
        // For example, 25 failures out of 100 cycles names the first 20 kept cycles, then ", ...".
        std::string failed = std::to_string(summary.failed()) + " of " + std::to_string(summary.cycles()) +
                             " cycles failed: ";
        for (std::size_t i = 0; i < verdict.failedCycles.size() && i < kNamed; ++i)
            failed += (i ? ", " : "") + std::to_string(verdict.failedCycles[i]);
        if (summary.failed() > static_cast<int>(kNamed))
            failed += ", ...";
        // Placed first, so the cycle failures lead ahead of the summary limits.
        verdict.reasons.insert(verdict.reasons.begin(), failed);
    }
    verdict.outcome = verdict.reasons.empty() ? Outcome::Pass : Outcome::Fail;
    return verdict;
}

Verdict Stopped(Outcome outcome, const std::string& reason)
{
    Verdict verdict;
    verdict.outcome = outcome;
    // A stopped run carries exactly one reason.
    verdict.reasons.push_back(reason);
    return verdict;
}

const char* OutcomeName(Outcome outcome)
{
    switch (outcome) {
    case Outcome::Pass:
        return "PASS";
    case Outcome::Fail:
        return "FAIL";
    case Outcome::Aborted:
        return "ABORTED";
    case Outcome::Error:
        return "ERROR";
    }
    // A value outside the four outcomes is reported as ERROR.
    return "ERROR";
}

}  // namespace griptest
