#pragma once
// The lines varnexctl test prints: one a cycle as it ends, one a
// measurement's summary, the counts of the run, its verdict, and the files
// written.

#include "ctl/Record.h"
#include "griptest/CycleResult.h"
#include "griptest/ReportFiles.h"
#include "griptest/RunSummary.h"
#include "griptest/Verdict.h"

#include <vector>

namespace ctl {

Record CycleRecord(const griptest::CycleResult& result);
// A line for each measurement: count, mean, sigma, min, max, Cpk and its
// judgement against the summary limits.
std::vector<Record> SummaryRecords(const griptest::RunSummary& summary);
// The cycles run, missed, slipped and failed, and the opening's repeatability.
Record CountsRecord(const griptest::RunSummary& summary);
Record VerdictRecord(const griptest::Verdict& verdict);
Record FilesRecord(const griptest::ReportFiles& files);

}  // namespace ctl
