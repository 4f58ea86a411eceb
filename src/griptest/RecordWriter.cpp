/*
 * Writes a grip test's record as JSON in three stages, with no whole-record object kept in memory.
 * Open writes the head and opens the phases array. AddCycle appends one phase per cycle. Finish
 * appends the summary phase, closes the array and adds the outcome and metadata. Calls must come
 * in that order, and Open must succeed first: the plan pointer it keeps is read by AddCycle, and
 * the file's open state is how the later calls tell that a record exists. MeasurementJson gives
 * the shape used for both cycle and summary measurements.
 */
#include "griptest/RecordWriter.h"

#include "griptest/PlanFile.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <cmath>

namespace griptest {

namespace {

// A JSON object's members without its braces, to go on in a record written
// piece by piece.
QByteArray Members(const QJsonObject& object)
{
    // Compact output of a non-empty object is one line that starts with '{' and ends with '}'.
    // Taking from 1 for size-2 bytes drops just the two braces: {"a":1}, 7 bytes, becomes "a":1.
    const QByteArray text = QJsonDocument(object).toJson(QJsonDocument::Compact);
    return text.mid(1, text.size() - 2);
}

QJsonValue Number(const std::optional<double>& value)
{
    // An absent figure and a non-finite one both become JSON null, since JSON has no NaN or
    // infinity.
    return value && std::isfinite(*value) ? QJsonValue(*value) : QJsonValue(QJsonValue::Null);
}

QJsonObject StatisticJson(const RunSummary& summary, Measure measure)
{
    const Statistic& statistic = summary.StatisticOf(measure);
    // Every measure gets count and limits, even with no figures yet.
    QJsonObject object{{"count", double(statistic.count())}, {"limits", LimitsJson(summary.plan().LimitsOf(measure))}};
    // With no figures, mean, sigma, min and max are left out rather than written as the zeros an
    // empty Statistic holds.
    if (statistic.count() > 0) {
        object.insert("mean", statistic.mean());
        object.insert("sigma", statistic.sigma());
        object.insert("min", statistic.min());
        object.insert("max", statistic.max());
    }
    // Cpk is null until the measure has two figures, because CpkOf gives none below that.
    object.insert("cpk", Number(summary.CpkOf(measure)));
    return object;
}

}  // namespace

QJsonObject MeasurementJson(const char* name, const char* units, const Limits& limits,
                            const std::optional<double>& value, Judgement judgement)
{
    QJsonArray validators;
    // A measure without limits gets an empty validator list, not a validator with no bounds.
    if (limits.any())
        validators.append(QString::fromStdString(Validator(limits)));
    QJsonObject object{
        {"name", QLatin1String(name)},
        {"units", QLatin1String(units)},
        {"validators", validators},
        {"outcome", QLatin1String(judgement == Judgement::Marginal ? "PASS" : JudgementName(judgement))},
        {"marginal", judgement == Judgement::Marginal},
    };
    // The marginal bounds alone, put in a Limits of their own so that they get a separate
    // validator text.
    const Limits marginal{limits.marginalMin, limits.marginalMax, {}, {}};
    if (marginal.any())
        object.insert("marginal_validators", QJsonArray{QString::fromStdString(Validator(marginal))});
    // An unmeasured value leaves measured_value out altogether. A measured but non-finite one is
    // written as null.
    if (value)
        object.insert("measured_value", Number(value));
    return object;
}

bool RecordWriter::Open(const QString& path, const GripPlan& plan, qint64 startUtcMs, QString* error)
{
    m_file.setFileName(path);
    // Truncate, so that a reused path never keeps the tail of an older record.
    if (!m_file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        *error = QStringLiteral("cannot write the record %1: %2").arg(path, m_file.errorString());
        return false;
    }
    m_plan = &plan;
    m_firstPhase = true;
    // Seeds the last end time with the run's start, so a run with no cycles still gives the
    // summary phase a start time.
    m_lastEndMs = startUtcMs;
    const QJsonObject head{{"dut_id", plan.dut}, {"station_id", plan.station}, {"start_time_millis", startUtcMs}};
    // The opening brace and the phases array are left open here. Finish writes the closing "]" and
    // "}".
    m_file.write("{" + Members(head) + ",\n\"phases\":[\n");
    return true;
}

void RecordWriter::WritePhase(const QJsonObject& phase)
{
    // A comma goes before every phase except the first, so the array never has a leading or
    // trailing comma.
    m_file.write(m_firstPhase ? QByteArray() : QByteArray(",\n"));
    m_file.write(QJsonDocument(phase).toJson(QJsonDocument::Compact));
    m_firstPhase = false;
}

void RecordWriter::AddCycle(const CycleResult& result, qint64 startUtcMs, qint64 endUtcMs)
{
    // A file that could not be made takes nothing; Finish tells why.
    if (!m_file.isOpen())
        return;
    QJsonObject measurements;
    for (Measure measure : kMeasures) {
        measurements.insert(QLatin1String(MeasureName(measure)),
                            MeasurementJson(MeasureName(measure), MeasureUnits(measure), m_plan->LimitsOf(measure),
                                            result.ValueOf(measure), result.JudgementOf(measure)));
    }
    QJsonArray failures;
    for (const std::string& failure : result.failures)
        failures.append(QString::fromStdString(failure));
    WritePhase(QJsonObject{
        {"name", QStringLiteral("cycle %1").arg(result.cycle)},
        {"start_time_millis", startUtcMs},
        {"end_time_millis", endUtcMs},
        {"outcome", result.failed() ? "FAIL" : "PASS"},
        {"marginal", result.outcome == Judgement::Marginal},
        {"measurements", measurements},
        {"attachments", QJsonObject()},
        {"cycle", QJsonObject{{"number", result.cycle},
                              {"gripped", result.gripped},
                              {"slipped", result.slipped},
                              {"released", result.released},
                              {"failures", failures}}},
    });
    // The next phase, either a cycle or the summary, starts where this cycle ended.
    m_lastEndMs = endUtcMs;
}

bool RecordWriter::Finish(const RunSummary& summary, const Verdict& verdict, int boardAddress, qint64 endUtcMs,
                          QString* error)
{
    if (!m_file.isOpen()) {
        *error = QStringLiteral("the record was never opened");
        return false;
    }
    const GripPlan& plan = summary.plan();

    // The summary phase: each measurement's capability against its minimum,
    // and the opening at grip's repeatability.
    QJsonObject measurements;
    // Only a minimum is set, so a Cpk passes when it is at or above the plan's min_cpk.
    Limits cpkLimits;
    cpkLimits.min = plan.summaryLimits.minCpk;
    for (Measure measure : kMeasures) {
        const std::string name = std::string(MeasureName(measure)) + "_cpk";
        measurements.insert(QString::fromStdString(name),
                            MeasurementJson(name.c_str(), "", plan.LimitsOf(measure).any() ? cpkLimits : Limits{},
                                            summary.CpkOf(measure), summary.JudgeSummary(measure)));
    }
    Limits repeatabilityLimits;
    repeatabilityLimits.max = plan.summaryLimits.maxOpeningRepeatability;
    const std::optional<double> repeatability = summary.OpeningRepeatability();
    measurements.insert("opening_at_grip_repeatability",
                        MeasurementJson("opening_at_grip_repeatability", "counts", repeatabilityLimits, repeatability,
                                        !repeatability ? Judgement::Unset : Judge(repeatabilityLimits, *repeatability)));
    const std::vector<std::string> summaryFailures = summary.SummaryFailures();
    WritePhase(QJsonObject{
        {"name", "summary"},
        {"start_time_millis", m_lastEndMs},
        {"end_time_millis", endUtcMs},
        {"outcome", summaryFailures.empty() ? "PASS" : "FAIL"},
        {"measurements", measurements},
        {"attachments", QJsonObject()},
    });

    QJsonObject statistics;
    for (Measure measure : kMeasures)
        statistics.insert(QLatin1String(MeasureName(measure)), StatisticJson(summary, measure));
    QJsonArray failedCycles;
    for (const FailedCycle& cycle : summary.failedCycles())
        failedCycles.append(QJsonObject{{"cycle", cycle.cycle}, {"reasons", QString::fromStdString(cycle.reasons)}});
    const Statistic& opening = summary.StatisticOf(Measure::OpeningAtGrip);
    const QJsonObject summaryJson{
        {"cycles_planned", plan.cycles},
        {"cycles_done", summary.cycles()},
        {"missed_cycles", summary.missed()},
        {"slipped_cycles", summary.slipped()},
        {"failed_cycles", summary.failed()},
        {"marginal_cycles", summary.marginal()},
        {"measurements", statistics},
        {"opening_at_grip_repeatability",
         QJsonObject{{"mean", opening.count() > 0 ? QJsonValue(opening.mean()) : QJsonValue()},
                     {"three_sigma", Number(repeatability)}}},
        {"failed_cycle_list", failedCycles},
        {"failed_cycle_list_complete", summary.failed() <= RunSummary::kKeptFailures},
    };

    QJsonArray details;
    for (const std::string& reason : verdict.reasons)
        details.append(QJsonObject{{"code", OutcomeName(verdict.outcome)}, {"description", QString::fromStdString(reason)}});
    const QJsonObject tail{
        {"end_time_millis", endUtcMs},
        {"outcome", OutcomeName(verdict.outcome)},
        {"marginal", summary.marginal() > 0},
        {"outcome_details", details},
        {"log_records", QJsonArray()},
        {"metadata", QJsonObject{{"test_name", "grip test"},
                                 {"operator_name", plan.operatorName},
                                 {"board_address", boardAddress},
                                 {"plan", PlanJson(plan)},
                                 {"summary", summaryJson}}},
    };
    // Closes the phases array, then adds the tail's members and the record's closing brace.
    m_file.write("\n],\n" + Members(tail) + "}\n");
    // A write error from any earlier call stays on the device, so it is checked here alongside the
    // final flush.
    const bool written = m_file.error() == QFileDevice::NoError && m_file.flush();
    const QString problem = m_file.errorString();
    // After closing, a later AddCycle writes nothing and a second Finish reports that the record
    // was never opened.
    m_file.close();
    if (!written)
        *error = QStringLiteral("the record %1 was not written whole: %2").arg(m_file.fileName(), problem);
    return written;
}

}  // namespace griptest
