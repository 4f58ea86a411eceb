#pragma once
// A grip test's verdict: PASS, FAIL with the cycles and summary limits that
// broke, ABORTED with the reason it was stopped, or ERROR when it could not
// run. The outcomes are spelled as a test bench's record spells them.

#include "griptest/RunSummary.h"

#include <string>
#include <vector>

namespace griptest {

enum class Outcome { Pass, Fail, Aborted, Error };

struct Verdict {
    Outcome outcome = Outcome::Pass;
    std::vector<int> failedCycles;       // the kept ones, in order
    std::vector<std::string> reasons;    // the summary limits broken, or why it was aborted or failed to run
};

// The verdict of a run that went through all its cycles.
Verdict JudgeRun(const RunSummary& summary);
Verdict Stopped(Outcome outcome, const std::string& reason);

// "PASS", "FAIL", "ABORTED", "ERROR".
const char* OutcomeName(Outcome outcome);

}  // namespace griptest
