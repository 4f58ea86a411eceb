/*
 * Builds the records that varnexctl test prints from the run's results. Small helpers in the
 * unnamed namespace turn a missing figure into std::monostate, which is a field with no value. So
 * each record of one kind keeps the same field names whatever was measured. Measures come in
 * kMeasures order in cycle and summary records alike.
 */
#include "ctl/TestRecords.h"

#include "griptest/Limits.h"
#include "griptest/Measure.h"

#include <string>

namespace ctl {

namespace {

// An empty optional becomes no value rather than a zero.
FieldValue Optional(const std::optional<double>& value)
{
    if (value)
        return *value;
    return std::monostate{};
}

// No value for an empty text.
FieldValue Text(const std::string& text)
{
    if (text.empty())
        return std::monostate{};
    return text;
}

// The judgement against the summary limits; none without them.
FieldValue SummaryJudgement(griptest::Judgement judgement)
{
    if (judgement == griptest::Judgement::Unset)
        return std::monostate{};
    return std::string(griptest::JudgementName(judgement));
}

// The texts joined by "; ", or no value when there are none.
FieldValue Joined(const std::vector<std::string>& texts)
{
    if (texts.empty())
        return std::monostate{};
    // A separator goes before every text but the first: {"slip", "late"} gives "slip; late".
    std::string joined;
    for (const std::string& text : texts)
        joined += (joined.empty() ? "" : "; ") + text;
    return joined;
}

}  // namespace

Record CycleRecord(const griptest::CycleResult& result)
{
    Record record{{"cycle", static_cast<long long>(result.cycle)},
                  {"outcome", std::string(griptest::JudgementName(result.outcome))}};
    // One field per measure, named by MeasureName, so every cycle record has the same columns.
    for (const griptest::Measure measure : griptest::kMeasures)
        record.push_back({griptest::MeasureName(measure), Optional(result.ValueOf(measure))});
    record.push_back({"failures", Joined(result.failures)});
    return record;
}

std::vector<Record> SummaryRecords(const griptest::RunSummary& summary)
{
    std::vector<Record> records;
    for (const griptest::Measure measure : griptest::kMeasures) {
        const griptest::Statistic& statistic = summary.StatisticOf(measure);
        // With a count of 0, mean, sigma, min and max print as no value, while count still prints
        // 0.
        const bool measured = statistic.count() > 0;
        const auto figure = [measured](double value) -> FieldValue {
            if (measured)
                return value;
            return std::monostate{};
        };
        // cpk, limits and outcome don't depend on the count check. Each may or may not have a
        // value on its own, and limits is no value when the Validator text is empty.
        records.push_back({{"summary", std::string(griptest::MeasureName(measure))},
                           {"count", static_cast<long long>(statistic.count())},
                           {"mean", figure(statistic.mean())},
                           {"sigma", figure(statistic.sigma())},
                           {"min", figure(statistic.min())},
                           {"max", figure(statistic.max())},
                           {"cpk", Optional(summary.CpkOf(measure))},
                           {"limits", Text(griptest::Validator(summary.plan().LimitsOf(measure)))},
                           {"outcome", SummaryJudgement(summary.JudgeSummary(measure))}});
    }
    return records;
}

Record CountsRecord(const griptest::RunSummary& summary)
{
    return {{"cycles", static_cast<long long>(summary.cycles())},
            {"missed", static_cast<long long>(summary.missed())},
            {"slipped", static_cast<long long>(summary.slipped())},
            {"failed", static_cast<long long>(summary.failed())},
            {"opening_repeatability", Optional(summary.OpeningRepeatability())}};
}

Record VerdictRecord(const griptest::Verdict& verdict)
{
    std::string cycles;
    // {3, 12} gives "3 12". No failed cycles gives an empty text, which Text turns into no value.
    for (const int cycle : verdict.failedCycles)
        cycles += (cycles.empty() ? "" : " ") + std::to_string(cycle);
    return {{"verdict", std::string(griptest::OutcomeName(verdict.outcome))},
            {"failed_cycles", Text(cycles)},
            {"reasons", Joined(verdict.reasons)}};
}

Record FilesRecord(const griptest::ReportFiles& files)
{
    // An empty path prints as an empty text, not as no value, since it doesn't go through Text.
    return {{"record", files.record.toStdString()},
            {"cycles_csv", files.cycles.toStdString()},
            {"report", files.report.toStdString()}};
}

}  // namespace ctl
