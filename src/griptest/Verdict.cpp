#include "griptest/Verdict.h"

namespace griptest {

Verdict JudgeRun(const RunSummary& summary)
{
    Verdict verdict;
    for (const FailedCycle& cycle : summary.failedCycles())
        verdict.failedCycles.push_back(cycle.cycle);
    verdict.reasons = summary.SummaryFailures();
    if (summary.failed() > 0)
        verdict.reasons.insert(verdict.reasons.begin(), std::to_string(summary.failed()) + " of " +
                                                            std::to_string(summary.cycles()) + " cycles failed");
    verdict.outcome = verdict.reasons.empty() ? Outcome::Pass : Outcome::Fail;
    return verdict;
}

Verdict Stopped(Outcome outcome, const std::string& reason)
{
    Verdict verdict;
    verdict.outcome = outcome;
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
    return "ERROR";
}

}  // namespace griptest
