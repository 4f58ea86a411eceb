// The grip test's core on its own: a cycle measured from status samples,
// the statistics over cycles, the plan file, and the record, CSV and report
// read back.

#include "griptest/CycleCsv.h"
#include "griptest/CycleTracker.h"
#include "griptest/HtmlReport.h"
#include "griptest/PlanFile.h"
#include "griptest/RecordWriter.h"
#include "griptest/ReportFiles.h"
#include "griptest/RunSummary.h"
#include "griptest/Verdict.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>
#include <QXmlStreamReader>

#include <cmath>
#include <functional>

using namespace griptest;

namespace {

// A gripper's jaws as a test scripts them: the opening and strain at a time
// after the grab (ms), while closing and holding.
struct Jaws {
    // Counts from the 1000 fully open position down to 0.
    double opening;
    double strain;
};
using Script = std::function<Jaws(double ms)>;

// Closes from 1000 at `pace` counts a ms; meets a part at `partAt` (none:
// closes to `stopAt`), where the strain rises 1.5 a ms to 200; a held part
// may slip from `slipAt` ms: strain falls 1 a ms and the jaws close 0.1 a ms.
Script Gripper(std::optional<double> partAt, double stopAt = 0, std::optional<double> slipAt = {}, double pace = 0.5)
{
    // The lambda captures by value, so the script stays valid after Gripper returns.
    return [=](double ms) {
        // The jaws stop at the part when there is one, otherwise at stopAt.
        const double stop = partAt ? *partAt : stopAt;
        const double closed = 1000 - pace * ms;
        // Still closing above where the jaws stop: no contact yet, so no strain.
        if (closed > stop)
            return Jaws{closed, 0};
        // No part: the jaws rest where they stopped with no strain, which the tracker must judge a
        // miss.
        if (!partAt)
            return Jaws{stop, 0};
        // When the jaws met the part: a part at 300 with pace 0.5 is met at (1000 - 300) / 0.5 =
        // 1400 ms, and the strain reaches 200 at 1400 + 133.3 = 1533.3 ms.
        const double metAt = (1000 - stop) / pace;
        const double strain = std::min(200.0, 1.5 * (ms - metAt));
        // After the slip starts, opening and strain both fall: with slipAt 1700, at 1800 ms the
        // opening is 290 and the strain 200 - 100 = 100.
        if (slipAt && ms > *slipAt)
            return Jaws{stop - 0.1 * (ms - *slipAt), std::max(0.0, strain - (ms - *slipAt))};
        return Jaws{stop, strain};
    };
}

// One cycle as a runner drives it: samples every `sampleMs`, the open
// command `holdMs` after the grip (at once after a miss), the jaws opening
// 0.5 counts a ms from where they were to MAX 1000.
CycleResult RunCycle(const GripPlan& plan, const Script& script, double* releaseMs = nullptr)
{
    // Opening limits of 1000 and 0, the position the script starts from and the one a miss closes
    // to.
    CycleTracker tracker(plan, OpeningLimits{1000, 0});
    // The grab is sent at 0 ms, and every sample time counts from it.
    tracker.GrabSent(0);
    double ms = 0;
    Jaws last{1000, 0};
    // A negative openAt means the open command has not been sent yet.
    double openAt = -1;
    // Samples stop at 20 s even if the tracker never reports Done.
    for (; ms < 20000; ms += plan.sampleMs) {
        if (openAt < 0) {
            last = script(ms);
            // The opening and strain are truncated to ints, and the threshold is 200 in every
            // sample.
            const auto phase = tracker.Feed({ms, int(last.opening), int(last.strain), 200});
            // The open command follows a miss at once, or once the jaws have held for holdMs past
            // the grip; gripAtMs must be set whenever the phase is Holding.
            if (phase == CycleTracker::Phase::Missed ||
                (phase == CycleTracker::Phase::Holding && ms >= *tracker.gripAtMs() + plan.holdMs)) {
                // The open is sent 1 ms after the sample that decided it.
                openAt = ms + 1;
                tracker.OpenSent(openAt);
            }
            continue;
        }
        // After the open, the jaws open from their last scripted position at 0.5 counts a ms up to
        // 1000, with no strain: from 300 with the open at 1901 ms, they reach 800 at 2901 ms and
        // 1000 at 3301 ms.
        const double opening = std::min(1000.0, last.opening + 0.5 * (ms - openAt));
        if (tracker.Feed({ms, int(opening), 0, 200}) == CycleTracker::Phase::Done)
            break;
    }
    // The expected release time is the distance still to open at 0.5 counts a ms: from 300 it is
    // 1400 ms.
    if (releaseMs)
        *releaseMs = (1000 - last.opening) / 0.5;
    // The result is numbered cycle 1; tests renumber copies as they need.
    return tracker.Result(1);
}

GripPlan Plan()
{
    GripPlan plan;
    // The plan's defaults plus the default limits that the cycle tests judge against.
    plan.FillDefaultLimits();
    return plan;
}

QJsonObject ParseObject(const QByteArray& json)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    // A parse failure is only logged; the empty object that comes back then fails the comparisons
    // that follow.
    if (error.error != QJsonParseError::NoError)
        qWarning() << "not JSON:" << error.errorString() << "at" << error.offset;
    return document.object();
}

}  // namespace

class GripTestCoreTest : public QObject {
    Q_OBJECT

private slots:
    // Each kind of cycle measured from its samples: grip time to the
    // threshold's crossing, the opening then, the hold and the release.
    void cyclesAreMeasuredFromTheirSamples_data()
    {
        QTest::addColumn<Script>("script");
        QTest::addColumn<bool>("gripped");
        QTest::addColumn<bool>("slipped");
        QTest::addColumn<double>("gripMs");      // negative: none
        QTest::addColumn<int>("openingAtGrip");  // negative: none
        QTest::addColumn<QString>("failure");    // a word of the first failure; empty: it passes
        // 700 counts at 0.5 a ms, then 200 strain at 1.5 a ms.
        const double grip = 1400 + 200 / 1.5;
        QTest::newRow("gripped") << Gripper(300.0) << true << false << grip << 300 << QString();
        // At 2 counts a ms the jaws reach 300 at 350 ms, and the strain rise adds the same 133.3
        // ms.
        QTest::newRow("gripped fast") << Gripper(300.0, 0, {}, 2) << true << false << 350 + 200 / 1.5 << 300 << QString();
        // No part and nothing stopping the jaws above 0, so they close to the MIN limit.
        QTest::newRow("missed at MIN") << Gripper({}, 0) << false << false << -1.0 << -1 << "MIN limit";
        // The jaws halt at 300 without strain, which is a miss, not a grip.
        QTest::newRow("missed: the jaws stop") << Gripper({}, 300) << false << false << -1.0 << -1 << "stopped at opening 300";
        // The slip starts at 1700 ms, after the grip at about 1533 ms, so it falls during the hold
        // and the first failure names hold_min_strain.
        QTest::newRow("slipped") << Gripper(300.0, 0, 1700.0) << true << true << grip << 300 << "hold_min_strain";
    }
    void cyclesAreMeasuredFromTheirSamples()
    {
        QFETCH(Script, script);
        QFETCH(bool, gripped);
        QFETCH(bool, slipped);
        QFETCH(double, gripMs);
        QFETCH(int, openingAtGrip);
        QFETCH(QString, failure);
        const GripPlan plan = Plan();
        double releaseMs = 0;
        const CycleResult result = RunCycle(plan, script, &releaseMs);
        QCOMPARE(result.gripped, gripped);
        QCOMPARE(result.slipped, slipped);
        QCOMPARE(result.failed(), !failure.isEmpty());
        if (!failure.isEmpty()) {
            QVERIFY(!result.failures.empty());
            QVERIFY2(QString::fromStdString(result.failures.front()).contains(failure), result.failures.front().c_str());
        }
        if (gripMs < 0) {
            QVERIFY(!result.ValueOf(Measure::GripTime));
            QVERIFY(!result.ValueOf(Measure::HoldDrift));
        } else {
            QVERIFY(result.ValueOf(Measure::GripTime));
            // A 2 ms tolerance allows for samples taken only every sampleMs and for the truncation
            // to ints.
            QVERIFY2(std::fabs(*result.ValueOf(Measure::GripTime) - gripMs) <= 2,
                     qPrintable(QString::number(*result.ValueOf(Measure::GripTime))));
            QCOMPARE(*result.ValueOf(Measure::OpeningAtGrip), double(openingAtGrip));
            QCOMPARE(*result.ValueOf(Measure::PeakStrain), 200.0);
            QVERIFY(result.ValueOf(Measure::HoldDrift));
            // The hold drift is negative exactly when the part slipped.
            QCOMPARE(*result.ValueOf(Measure::HoldDrift) < 0, slipped);
        }
        // Released from wherever the jaws stopped, at 0.5 counts a ms.
        QVERIFY(result.released);
        QVERIFY2(std::fabs(*result.ValueOf(Measure::ReleaseTime) - releaseMs) <= 2,
                 qPrintable(QStringLiteral("%1 ms, truly %2").arg(*result.ValueOf(Measure::ReleaseTime)).arg(releaseMs)));
    }

    void aGripOutsideThePartsWindowIsAMiss()
    {
        GripPlan plan = Plan();
        // A window of 280 to 320: a grip at 300 lies inside it, one at 350 outside.
        plan.partWindow = {280.0, 320.0};
        const CycleResult inside = RunCycle(plan, Gripper(300.0));
        QVERIFY(inside.gripped && !inside.failed());
        const CycleResult outside = RunCycle(plan, Gripper(350.0));
        QVERIFY(!outside.gripped);
        QVERIFY(outside.failed());
        QVERIFY(QString::fromStdString(outside.failures.front()).contains("outside the part's window"));
        // Measured still, but not held.
        QCOMPARE(*outside.ValueOf(Measure::OpeningAtGrip), 350.0);
        QVERIFY(!outside.ValueOf(Measure::HoldMinStrain));
    }

    void limitsJudgeWithAMarginalBand_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<int>("judgement");
        QTest::newRow("inside") << 300.0 << int(Judgement::Pass);
        QTest::newRow("on the marginal bound") << 310.0 << int(Judgement::Pass);
        QTest::newRow("marginal high") << 312.0 << int(Judgement::Marginal);
        QTest::newRow("marginal low") << 288.0 << int(Judgement::Marginal);
        QTest::newRow("on the limit") << 320.0 << int(Judgement::Marginal);
        QTest::newRow("above") << 320.5 << int(Judgement::Fail);
        QTest::newRow("below") << 279.0 << int(Judgement::Fail);
    }
    void limitsJudgeWithAMarginalBand()
    {
        QFETCH(double, value);
        QFETCH(int, judgement);
        // Hard limits 280 to 320 and a marginal band of 290 to 310; both are inclusive, so 310
        // passes and 320 is marginal, not a failure.
        const Limits limits{280.0, 320.0, 290.0, 310.0};
        QCOMPARE(int(Judge(limits, value)), judgement);
        QCOMPARE(QString::fromStdString(Validator(limits)), QStringLiteral("280 <= x <= 320"));
        // The validator text names only the bounds that are set, here a max alone.
        QCOMPARE(QString::fromStdString(Validator(Limits{{}, 800.0, {}, {}})), QStringLiteral("x <= 800"));
    }

    // Welford's figures against ones worked by hand, and Cpk against known
    // figures: mean 10, σ 1 in 7..16 is (10-7)/3 = 1.0 on the near side.
    void statisticsAndCapability()
    {
        Statistic statistic;
        // The mean is 40 / 8 = 5; the squared deviations sum to 32, so the sample sigma divides by
        // n - 1 and is sqrt(32 / 7).
        for (double value : {2.0, 4.0, 4.0, 4.0, 5.0, 5.0, 7.0, 9.0})
            statistic.Add(value);
        QCOMPARE(statistic.count(), std::int64_t{8});
        QCOMPARE(statistic.mean(), 5.0);
        QVERIFY(std::fabs(statistic.sigma() - std::sqrt(32.0 / 7)) < 1e-12);
        QCOMPARE(statistic.min(), 2.0);
        QCOMPARE(statistic.max(), 9.0);

        QCOMPARE(*Cpk(Limits{7.0, 16.0, {}, {}}, 10, 1), 1.0);
        // Both sides are 6 from the mean, so Cpk is 6 / 3 = 2.0.
        QCOMPARE(*Cpk(Limits{4.0, 16.0, {}, {}}, 10, 1), 2.0);
        // With a max alone: (13 - 10) / (3 × 0.5) = 2.0.
        QCOMPARE(*Cpk(Limits{{}, 13.0, {}, {}}, 10, 0.5), 2.0);
        // No limits, or no scatter on the next line, gives no Cpk at all rather than a number.
        QVERIFY(!Cpk(Limits{}, 10, 1));
        QVERIFY(!Cpk(Limits{7.0, 16.0, {}, {}}, 10, 0));

        // Many figures far from zero keep their scatter (the naive sum of
        // squares loses it).
        Statistic far;
        for (int i = 0; i < 100000; ++i)
            far.Add(1e9 + (i % 2 ? 1 : -1));
        QVERIFY(std::fabs(far.sigma() - 1) < 1e-3);
    }

    void theSummaryCountsAndJudgesTheRun()
    {
        GripPlan plan = Plan();
        // Opening limits of 295 to 305 and a minimum Cpk of 1.5 for the run.
        plan.LimitsOf(Measure::OpeningAtGrip) = Limits{295.0, 305.0, {}, {}};
        plan.summaryLimits.minCpk = 1.5;
        RunSummary summary(plan);
        // The mean is 2400 / 8 = 300 and the squared deviations sum to 10, so sigma is sqrt(10 /
        // 7) ≈ 1.195, the repeatability is 3σ ≈ 3.59 and the Cpk is 5 / (3σ) ≈ 1.39.
        const int openings[] = {300, 301, 299, 300, 300, 302, 298, 300};
        for (int i = 0; i < 8; ++i) {
            CycleResult result;
            result.cycle = i + 1;
            result.gripped = true;
            result.values[Index(Measure::OpeningAtGrip)] = openings[i];
            result.judgements[Index(Measure::OpeningAtGrip)] = Judgement::Pass;
            result.outcome = Judgement::Pass;
            summary.Add(result);
        }
        // The missed cycle has no opening value, so the opening statistic counts only the 8 grips
        // while the run counts 9 cycles.
        CycleResult missed;
        missed.cycle = 9;
        missed.outcome = Judgement::Fail;
        missed.failures = {"missed: closed to the MIN limit without reaching the force"};
        summary.Add(missed);
        QCOMPARE(summary.cycles(), 9);
        QCOMPARE(summary.missed(), 1);
        QCOMPARE(summary.failed(), 1);
        const Statistic& opening = summary.StatisticOf(Measure::OpeningAtGrip);
        QCOMPARE(opening.count(), std::int64_t{8});
        QCOMPARE(opening.mean(), 300.0);
        const double sigma = std::sqrt(10.0 / 7);
        QVERIFY(std::fabs(*summary.OpeningRepeatability() - 3 * sigma) < 1e-9);
        QVERIFY(std::fabs(*summary.CpkOf(Measure::OpeningAtGrip) - 5 / (3 * sigma)) < 1e-9);
        QCOMPARE(summary.JudgeSummary(Measure::OpeningAtGrip), Judgement::Fail);  // 1.39 < 1.5

        const Verdict verdict = JudgeRun(summary);
        QCOMPARE(verdict.outcome, Outcome::Fail);
        QCOMPARE(verdict.failedCycles, std::vector<int>{9});
        // The run fails for two reasons: a failed cycle and a Cpk below the minimum.
        QCOMPARE(int(verdict.reasons.size()), 2);
        QCOMPARE(QString::fromStdString(verdict.reasons[0]), QStringLiteral("1 of 9 cycles failed: 9"));
        QVERIFY(QString::fromStdString(verdict.reasons[1]).contains("Cpk of opening_at_grip"));
    }

    void planFilesAreReadOrRefusedClearly_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("error");  // empty: read
        QTest::newRow("a whole plan")
            << QByteArray(R"({"cycles": 50, "speed": 800, "force": 300, "hold_ms": 400, "pause_ms": 100,
                "sample_ms": 5, "part_window": {"min": 280, "max": 320},
                "limits": {"grip_time_ms": {"max": 2000, "marginal_max": 1800},
                           "opening_at_grip": {"min": 290, "max": 310}},
                "summary_limits": {"min_cpk": 1.33, "max_opening_repeatability": 6},
                "dut": "GR-0042", "station": "bench 2", "operator": "Li Wei"})")
            << QString();
        // A syntax error is reported with the line it is on.
        QTest::newRow("syntax") << QByteArray("{\n  \"cycles\": 5,\n  \"speed\" 500\n}") << "line 3";
        QTest::newRow("not an object") << QByteArray("[1, 2]") << "JSON object";
        QTest::newRow("unknown field") << QByteArray(R"({"cycle": 5})") << "unknown field \"cycle\"";
        QTest::newRow("a fraction of a cycle") << QByteArray(R"({"cycles": 2.5})") << "\"cycles\" must be a whole number";
        QTest::newRow("a text for a number") << QByteArray(R"({"speed": "fast"})") << "\"speed\" must be a whole number";
        QTest::newRow("speed out of range") << QByteArray(R"({"speed": 5000})") << "speed must be from 1 to 1000";
        QTest::newRow("an unknown measurement") << QByteArray(R"({"limits": {"grip_ms": {"max": 1}}})")
                                                << "unknown field \"grip_ms\" in limits";
        QTest::newRow("a limit not a number") << QByteArray(R"({"limits": {"grip_time_ms": {"max": "1"}}})")
                                              << "\"max\" in the limits of grip_time_ms must be a number";
        QTest::newRow("limits the wrong way") << QByteArray(R"({"limits": {"hold_drift": {"min": 5, "max": -5}}})")
                                              << "min is above max";
        QTest::newRow("a marginal band outside") << QByteArray(R"({"limits": {"grip_time_ms": {"max": 10, "marginal_max": 20}}})")
                                                 << "marginal band";
        QTest::newRow("a window the wrong way") << QByteArray(R"({"part_window": {"min": 320, "max": 280}})")
                                                << "part_window";
        QTest::newRow("a serial number not a text") << QByteArray(R"({"dut": 42})") << "\"dut\" must be a text";
    }
    void planFilesAreReadOrRefusedClearly()
    {
        QFETCH(QByteArray, json);
        QFETCH(QString, error);
        GripPlan plan;
        plan.holdMs = 777;  // given as an option before the file: kept where the file is silent
        QString problem;
        const bool read = ReadPlan(json, &plan, &problem);
        if (!error.isEmpty()) {
            QVERIFY(!read);
            QVERIFY2(problem.contains(error), qPrintable(problem));
            // A refused file leaves the holdMs set before it at 777.
            QCOMPARE(plan.holdMs, 777);
            return;
        }
        QVERIFY2(read, qPrintable(problem));
        QCOMPARE(plan.cycles, 50);
        QCOMPARE(plan.speed, 800);
        QCOMPARE(plan.holdMs, 400);
        QCOMPARE(*plan.partWindow.max, 320.0);
        QCOMPARE(*plan.LimitsOf(Measure::GripTime).marginalMax, 1800.0);
        QCOMPARE(*plan.summaryLimits.minCpk, 1.33);
        QCOMPARE(plan.operatorName, QStringLiteral("Li Wei"));
        // Written back into the record, it reads again to the same plan.
        GripPlan again;
        // Written out by PlanJson and read back, the plan gives the same JSON again.
        QVERIFY(ReadPlan(QJsonDocument(PlanJson(plan)).toJson(), &again, &problem));
        QCOMPARE(QJsonDocument(PlanJson(again)).toJson(), QJsonDocument(PlanJson(plan)).toJson());

        QTemporaryDir dir;
        QVERIFY(!ReadPlanFile(dir.filePath("none.json"), &plan, &problem));
        // A missing file is reported with its path first and the words "cannot read".
        QVERIFY2(problem.startsWith(dir.filePath("none.json")) && problem.contains("cannot read"), qPrintable(problem));
    }

    // The record read back: an OpenHTF-shaped test record with a phase a
    // cycle and a summary phase, the outcome, and the metadata.
    void theRecordReadsBackAsATestRecord()
    {
        GripPlan plan = Plan();
        plan.cycles = 3;
        plan.dut = "GR-7";
        plan.station = "bench 1";
        plan.operatorName = "Ana";
        plan.LimitsOf(Measure::GripTime) = Limits{{}, 1600.0, {}, 1500.0};
        QTemporaryDir dir;
        // The record is named after the unit and the start time in UTC, both taken from the
        // arguments.
        const ReportFiles files = ReportFilesIn(dir.path(), plan.dut, 1765000000000);
        QVERIFY(files.record.endsWith("/GR-7_20251206T054640Z.json"));
        RecordWriter writer;
        QString error;
        QVERIFY(writer.Open(files.record, plan, 1765000000000, &error));
        RunSummary summary(plan);
        // A grip time of about 1533 ms lies between the marginal 1500 and the limit 1600: it
        // passes, but marginally.
        const CycleResult good = RunCycle(plan, Gripper(300.0));
        // The good cycle keeps number 1 from RunCycle, and the miss is renumbered 2.
        CycleResult missed = RunCycle(plan, Gripper({}, 0));
        missed.cycle = 2;
        for (const CycleResult& result : {good, missed}) {
            summary.Add(result);
            // Each cycle starts 3000 ms a cycle after the run's start and lasts 2900 ms.
            writer.AddCycle(result, 1765000000000 + result.cycle * 3000, 1765000000000 + result.cycle * 3000 + 2900);
        }
        // The run is stopped after 2 of the 3 planned cycles, so the record's outcome is ABORTED
        // whatever the cycles show.
        const Verdict verdict = Stopped(Outcome::Aborted, "stopped by the operator");
        QVERIFY2(writer.Finish(summary, verdict, 1, 1765000009000, &error), qPrintable(error));

        QFile file(files.record);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QJsonObject record = ParseObject(file.readAll());
        QCOMPARE(record.value("dut_id").toString(), QStringLiteral("GR-7"));
        QCOMPARE(record.value("station_id").toString(), QStringLiteral("bench 1"));
        QCOMPARE(record.value("start_time_millis").toDouble(), 1765000000000.0);
        QCOMPARE(record.value("end_time_millis").toDouble(), 1765000009000.0);
        QCOMPARE(record.value("outcome").toString(), QStringLiteral("ABORTED"));
        QCOMPARE(record.value("outcome_details").toArray()[0].toObject().value("description").toString(),
                 QStringLiteral("stopped by the operator"));
        const QJsonArray phases = record.value("phases").toArray();
        // Three phases: one for each cycle, then the summary.
        QCOMPARE(phases.size(), 3);
        const QJsonObject first = phases[0].toObject();
        QCOMPARE(first.value("name").toString(), QStringLiteral("cycle 1"));
        QCOMPARE(first.value("outcome").toString(), QStringLiteral("PASS"));
        const QJsonObject gripTime = first.value("measurements").toObject().value("grip_time_ms").toObject();
        QCOMPARE(gripTime.value("units").toString(), QStringLiteral("ms"));
        QCOMPARE(gripTime.value("validators").toArray()[0].toString(), QStringLiteral("x <= 1600"));
        QCOMPARE(gripTime.value("marginal_validators").toArray()[0].toString(), QStringLiteral("x <= 1500"));
        QCOMPARE(gripTime.value("outcome").toString(), QStringLiteral("PASS"));
        QCOMPARE(gripTime.value("marginal").toBool(), true);  // 1533 ms
        QVERIFY(std::fabs(gripTime.value("measured_value").toDouble() - (1400 + 200 / 1.5)) < 1);
        const QJsonObject second = phases[1].toObject();
        QCOMPARE(second.value("outcome").toString(), QStringLiteral("FAIL"));
        // A miss has no grip time, so its outcome is UNSET and no measured_value is written.
        QCOMPARE(second.value("measurements").toObject().value("grip_time_ms").toObject().value("outcome").toString(),
                 QStringLiteral("UNSET"));
        QVERIFY(!second.value("measurements").toObject().value("grip_time_ms").toObject().contains("measured_value"));
        QCOMPARE(second.value("cycle").toObject().value("gripped").toBool(), false);
        QCOMPARE(phases[2].toObject().value("name").toString(), QStringLiteral("summary"));
        QVERIFY(phases[2].toObject().value("measurements").toObject().contains("opening_at_grip_repeatability"));

        const QJsonObject metadata = record.value("metadata").toObject();
        QCOMPARE(metadata.value("operator_name").toString(), QStringLiteral("Ana"));
        QCOMPARE(metadata.value("plan").toObject().value("cycles").toInt(), 3);
        const QJsonObject summaryJson = metadata.value("summary").toObject();
        QCOMPARE(summaryJson.value("cycles_done").toInt(), 2);
        QCOMPARE(summaryJson.value("missed_cycles").toInt(), 1);
        QCOMPARE(summaryJson.value("failed_cycle_list").toArray()[0].toObject().value("cycle").toInt(), 2);
        const QJsonObject gripStats = summaryJson.value("measurements").toObject().value("grip_time_ms").toObject();
        QCOMPARE(gripStats.value("count").toInt(), 1);
        QCOMPARE(gripStats.value("limits").toObject().value("max").toDouble(), 1600.0);
        QVERIFY(gripStats.value("cpk").isNull());  // one grip: no scatter to judge
    }

    void theCyclesCsvHasARowACycle()
    {
        const GripPlan plan = Plan();
        CycleResult missed = RunCycle(plan, Gripper({}, 0));
        missed.cycle = 4;
        const QByteArray header = CycleCsv::Header();
        // The header names the fixed columns first, then a column for each measurement.
        QVERIFY(header.startsWith("cycle,time,outcome,gripped,slipped,grip_time_ms,opening_at_grip,"));
        const QByteArray row = CycleCsv::Row(missed, 1765000000000);
        // A miss writes 0 for gripped and slipped and leaves its measurement cells empty.
        QVERIFY2(row.startsWith("4,2025-12-06T05:46:40.000Z,FAIL,0,0,,,,,,"), row.constData());
        QCOMPARE(header.count(','), row.count(','));  // the reason holds no comma
        // The reason may be written either quoted or bare as the last cell.
        QVERIFY(row.contains("\"missed: closed to the MIN limit without reaching the force\"") ||
                row.contains(",missed: closed to the MIN limit without reaching the force\n"));
    }

    // The report read as XML: its verdict, its tables, two cycle charts with
    // their limit bands and failed cycles marked, a histogram, the failed
    // cycles listed; nothing fetched; a thousand cycles stay under 1 MB.
    void theReportIsOneWellFormedPage()
    {
        GripPlan plan = Plan();
        plan.cycles = 1000;
        plan.dut = "GR<&>";
        // The grip time of about 1533 ms passes these limits, but every missed cycle fails.
        plan.LimitsOf(Measure::GripTime) = Limits{1000.0, 2000.0, {}, 1800.0};
        plan.LimitsOf(Measure::OpeningAtGrip) = Limits{290.0, 310.0, {}, {}};
        RunSummary summary(plan);
        const CycleResult good = RunCycle(plan, Gripper(300.0));
        const CycleResult missed = RunCycle(plan, Gripper({}, 0));
        for (int i = 1; i <= 1000; ++i) {
            // Every hundredth cycle is a miss, so 10 of the 1000 fail.
            CycleResult result = i % 100 == 0 ? missed : good;
            result.cycle = i;
            summary.Add(result);
        }
        const Verdict verdict = JudgeRun(summary);
        const QByteArray html = HtmlReport(summary, verdict, RunTimes{1, 1765000000000, 1765003600000});
        QVERIFY2(html.size() < 1024 * 1024, qPrintable(QString::number(html.size())));
        QVERIFY(!html.contains("http://") || html.count("http://") == html.count("xmlns=\"http://"));
        QVERIFY(!html.contains("<script"));

        // The page must parse as XML, which also needs the unit name GR<&> escaped.
        QXmlStreamReader xml(html);
        int svgs = 0, bands = 0, failedMarks = 0, bins = 0, failedRows = 0;
        QString verdictText, title;
        QStringList sections;
        while (!xml.atEnd()) {
            if (xml.readNext() != QXmlStreamReader::StartElement)
                continue;
            const QStringView name = xml.name();
            const QString cls = xml.attributes().value("class").toString();
            if (name == u"svg")
                ++svgs;
            else if (name == u"rect" && cls == "limit-band")
                ++bands;
            else if (name == u"circle" && cls == "failed")
                ++failedMarks;
            else if (name == u"rect" && cls == "bin")
                ++bins;
            else if (name == u"section")
                sections << xml.attributes().value("id").toString();
            else if (name == u"title" && title.isEmpty())
                title = xml.readElementText();
            else if (name == u"div" && xml.attributes().value("id") == u"verdict")
                verdictText = xml.readElementText();
            else if (name == u"tr" && sections.endsWith("failed"))
                ++failedRows;
        }
        QVERIFY2(!xml.hasError(), qPrintable(xml.errorString() + " at line " + QString::number(xml.lineNumber())));
        QCOMPARE(verdictText, QStringLiteral("FAIL"));
        QCOMPARE(title, QStringLiteral("Grip test GR<&> FAIL"));
        QCOMPARE(sections, (QStringList{"run", "measurements", "charts", "histogram", "failed"}));
        // Two cycle charts and the histogram.
        QCOMPARE(svgs, 3);
        // One limit band on each cycle chart, from the grip time and opening limits set above.
        QCOMPARE(bands, 2);
        // Each of the 10 failed cycles is marked on both charts.
        QCOMPARE(failedMarks, 2 * 10);
        QVERIFY(bins >= 1);
        QCOMPARE(failedRows, 1 + 10);  // the heading and a row a failed cycle
        QVERIFY(html.contains("10 of 1000 cycles failed: 100, 200, 300, 400, 500, 600, 700, 800, 900, 1000"));
    }

    void reportFilesAreNamedAfterTheUnitAndTime()
    {
        const ReportFiles files = ReportFilesIn("/r", "../x y/ü", 0);
        // The slashes, the space and both UTF-8 bytes of ü become underscores while the dots stay,
        // and time 0 gives the epoch stamp.
        QCOMPARE(files.report, QStringLiteral("/r/.._x_y___19700101T000000Z.html"));
        // An empty unit name is written as "unit".
        QCOMPARE(ReportFilesIn("/r", "", 0).cycles, QStringLiteral("/r/unit_19700101T000000Z.csv"));
    }
};

// Runs the tests with no Qt application object.
QTEST_APPLESS_MAIN(GripTestCoreTest)
#include "tst_griptest.moc"
