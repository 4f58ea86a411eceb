// The grip test run over a real pseudo-terminal against the simulator
// process: its verdicts on good and faulty grippers, its figures held
// against the simulator's truth, and its ends on a stop and a lost port.

#include "griptest/GripTestRun.h"
#include "link/SerialLink.h"
#include "session/Session.h"
#include "support/SimProcess.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>

using namespace griptest;

namespace {

// -1 in either field marks a grab the simulator did not grip, so the test can compare `gripMs >=
// 0` with whether the run saw a grip.
struct Truth {
    double gripMs = -1;
    int opening = -1;
};

// The simulator's truth file: a grab a line after the header.
QList<Truth> ReadTruth(const QString& path)
{
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    QList<Truth> grabs;
    // The first line is the header and is read only to be skipped.
    file.readLine();
    while (!file.atEnd()) {
        const QList<QByteArray> fields = file.readLine().trimmed().split(',');
        Truth truth;
        // A row with fewer than four fields, or an empty third field, keeps both values at -1 and
        // counts as a miss. For example, "3,x,," splits into four fields with an empty third, so
        // gripMs stays -1.
        if (fields.size() >= 4 && !fields[2].isEmpty()) {
            truth.gripMs = fields[2].toDouble();
            truth.opening = fields[3].toInt();
        }
        // Every line after the header adds one entry, missed grabs included, so the Nth entry
        // lines up with the Nth cycle.
        grabs << truth;
    }
    return grabs;
}

// A 1000 speed, 200 ms hold and 50 ms pause keep each cycle short. The default limits are filled
// here, and a test may then override single measures.
GripPlan FastPlan(int cycles)
{
    GripPlan plan;
    plan.cycles = cycles;
    plan.speed = 1000;
    plan.holdMs = 200;
    plan.pauseMs = 50;
    plan.dut = QStringLiteral("GR-1");
    plan.FillDefaultLimits();
    return plan;
}

// An unreadable or malformed file parses to a null document, and its object() is empty, so callers
// see missing keys rather than a crash.
QJsonObject ReadRecord(const QString& path)
{
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    return QJsonDocument::fromJson(file.readAll()).object();
}

}  // namespace

class GripTestRunTest : public QObject {
    Q_OBJECT

    // Runs `plan` against a simulator started with `options`; the results
    // of the cycles, the verdict, and the simulator's truth.
    struct RunOutcome {
        // One entry per CycleFinished signal, in the order they were emitted.
        QList<CycleResult> cycles;
        Verdict verdict;
        QList<Truth> truth;
        // The record re-serialised by QJsonDocument::toJson in its indented form, which writes
        // `"key": "value"` with a space after the colon; the outcome check in the judging test
        // depends on that spacing.
        QString record;
        QString report;
        // What the simulator printed, such as its EMERGENCY STOP line.
        QString simOutput;
    };
    // `onCycle` runs after each finished cycle with that cycle's number, so a test can stop, abort
    // or send frames while the run is still going.
    RunOutcome RunAgainst(const QStringList& options, const GripPlan& plan,
                       const std::function<void(GripTestRun&, gripper::Session&, SimProcess&, int)>& onCycle = {})
    {
        // The folder and everything in it go away when this returns, so the truth, record and
        // report are all read into strings first.
        QTemporaryDir dir;
        const QString truthPath = dir.filePath("truth.csv");
        // The truth path is added to the caller's options so the simulator writes down what it
        // really did, one grab per line.
        SimProcess sim(QStringLiteral("GT"), options + QStringList{"--truth", truthPath});
        gripper::SerialLink link;
        gripper::Session session(link);
        session.Open(serial::PortEntry{QStringLiteral("GT"), sim.linkPath()});
        GripTestRun run(session, 1, plan);
        run.SetReportFolder(dir.filePath("reports"));
        RunOutcome outcome;
        // The lambda captures locals by reference; that is sound because `run` and `outcome`
        // outlive every emission, which happens before this function returns.
        connect(&run, &GripTestRun::CycleFinished, this, [&](const CycleResult& result) {
            outcome.cycles << result;
            if (onCycle)
                onCycle(run, session, sim, result.cycle);
        });
        QSignalSpy finished(&run, &GripTestRun::Finished);
        run.Start();
        // Finished can be emitted inside Start itself. QSignalSpy::wait only waits for a new
        // emission, so waiting then would block until the timeout; the spy is checked first.
        if (finished.isEmpty())
            finished.wait(120000);
        outcome.verdict = run.verdict();
        QTest::qWait(100);  // for the simulator to read the last frames
        // The truth file is read only after the simulator has been stopped.
        sim.Stop();
        outcome.simOutput = sim.output();
        outcome.truth = ReadTruth(truthPath);
        // files() can be null when no record was written; record and report then stay empty.
        if (run.files()) {
            outcome.record = QString::fromUtf8(QJsonDocument(ReadRecord(run.files()->record)).toJson());
            QFile report(run.files()->report);
            report.open(QIODevice::ReadOnly);
            outcome.report = QString::fromUtf8(report.readAll());
        }
        return outcome;
    }

private slots:
    // Each gripper judged as it behaves, the failed cycles named; every
    // grip within 5 ms and one count of what the simulator did.
    void grippersAreJudgedAgainstTheTruth_data()
    {
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<int>("cycles");
        QTest::addColumn<bool>("narrowOpening");  // opening at grip limited to 290..310
        QTest::addColumn<int>("outcome");
        QTest::addColumn<QList<int>>("failedCycles");
        QTest::newRow("a good gripper") << QStringList{"--jitter", "3"} << 4 << true << int(Outcome::Pass)
                                        << QList<int>{};
        QTest::newRow("every third grab misses") << QStringList{"--miss-every", "3"} << 6 << false
                                                 << int(Outcome::Fail) << QList<int>{3, 6};
        QTest::newRow("a part that slips") << QStringList{"--slip-after", "100"} << 2 << false << int(Outcome::Fail)
                                           << QList<int>{1, 2};
        QTest::newRow("wear") << QStringList{"--drift", "-4"} << 5 << true << int(Outcome::Fail) << QList<int>{4, 5};
    }
    void grippersAreJudgedAgainstTheTruth()
    {
        QFETCH(QStringList, options);
        QFETCH(int, cycles);
        QFETCH(bool, narrowOpening);
        QFETCH(int, outcome);
        QFETCH(QList<int>, failedCycles);
        GripPlan plan = FastPlan(cycles);
        if (narrowOpening)
            plan.LimitsOf(Measure::OpeningAtGrip) = Limits{290.0, 310.0, {}, {}};
        const RunOutcome run = RunAgainst(options, plan);
        QCOMPARE(int(run.verdict.outcome), outcome);
        QCOMPARE(run.cycles.size(), cycles);
        QList<int> failed;
        for (const CycleResult& result : run.cycles) {
            if (result.failed())
                failed << result.cycle;
        }
        QCOMPARE(failed, failedCycles);
        // The verdict's failed cycles are copied into a QList so they compare with the expected
        // list whatever container holds them.
        QCOMPARE(QList<int>(run.verdict.failedCycles.begin(), run.verdict.failedCycles.end()), failedCycles);

        // One grab a cycle: the simulator's Nth grab is the Nth cycle.
        QCOMPARE(run.truth.size(), cycles);
        for (const CycleResult& result : run.cycles) {
            // Cycle numbers start at 1, and the truth list at 0.
            const Truth& truth = run.truth[result.cycle - 1];
            // A cycle counts as gripped exactly when the simulator recorded a grip time.
            QCOMPARE(truth.gripMs >= 0, result.gripped);
            if (!result.gripped)
                continue;
            const double gripMs = *result.ValueOf(Measure::GripTime);
            // The measured grip time may differ from the true one by at most 5 ms, and the opening
            // by at most 1.
            QVERIFY2(std::fabs(gripMs - truth.gripMs) <= 5,
                     qPrintable(QStringLiteral("cycle %1: %2 ms, truly %3").arg(result.cycle).arg(gripMs).arg(truth.gripMs)));
            QVERIFY2(std::fabs(*result.ValueOf(Measure::OpeningAtGrip) - truth.opening) <= 1,
                     qPrintable(QStringLiteral("cycle %1: opening %2, truly %3")
                                    .arg(result.cycle)
                                    .arg(*result.ValueOf(Measure::OpeningAtGrip))
                                    .arg(truth.opening)));
        }
        // The outcome name must appear in the indented record and in the report element whose id
        // is "verdict".
        QVERIFY(run.record.contains(QStringLiteral("\"outcome\": \"%1\"").arg(OutcomeName(Outcome(outcome)))));
        QVERIFY(run.report.contains(QStringLiteral("id=\"verdict\">%1<").arg(OutcomeName(Outcome(outcome)))));
    }

    // A stop mid-run: the stop frame goes out, the record keeps the cycles
    // done and says ABORTED.
    void aStopAbortsWithThePartialRecord()
    {
        // The abort fires 300 ms after cycle 2 has finished, during cycle 3, so only two cycles
        // are reported. Using `run` as the timer's context drops the timer if the run is gone
        // first.
        const RunOutcome run = RunAgainst({}, FastPlan(5), [](GripTestRun& run, gripper::Session&, SimProcess&, int cycle) {
            if (cycle == 2)
                QTimer::singleShot(300, &run, [&run] { run.Abort(QStringLiteral("stopped by the operator")); });
        });
        QCOMPARE(run.verdict.outcome, Outcome::Aborted);
        QVERIFY(QString::fromStdString(run.verdict.reasons.front()).startsWith("stopped by the operator"));
        QCOMPARE(run.cycles.size(), 2);
        QVERIFY2(run.simOutput.contains("EMERGENCY STOP"), qPrintable(run.simOutput));
        const QJsonObject record = QJsonDocument::fromJson(run.record.toUtf8()).object();
        QCOMPARE(record.value("outcome").toString(), QStringLiteral("ABORTED"));
        // One phase per finished cycle plus one further entry: 2 + 1 here.
        QCOMPARE(record.value("phases").toArray().size(), 2 + 1);
        QCOMPARE(record.value("metadata").toObject().value("summary").toObject().value("cycles_done").toInt(), 2);
    }

    // The emergency stop sent by anyone else ends the run too.
    void anEmergencyStopFromElsewhereAborts()
    {
        // The stop frame goes out through the same session but not through the run, so the run
        // learns of it only from the line.
        const RunOutcome run = RunAgainst({}, FastPlan(5), [](GripTestRun&, gripper::Session& session, SimProcess&, int cycle) {
            if (cycle == 1)
                session.Send(1, protocol::CMD_ESTOP);
        });
        QCOMPARE(run.verdict.outcome, Outcome::Aborted);
        QVERIFY(QString::fromStdString(run.verdict.reasons.front()).contains("emergency stop"));
        QCOMPARE(run.cycles.size(), 1);
    }

    void aLostPortAborts()
    {
        // Killing the simulator mid-run closes the pty; the later Stop inside RunAgainst then
        // finds it already gone.
        const RunOutcome run = RunAgainst({}, FastPlan(5), [](GripTestRun&, gripper::Session&, SimProcess& sim, int cycle) {
            if (cycle == 1)
                sim.Stop();
        });
        QCOMPARE(run.verdict.outcome, Outcome::Aborted);
        // The reason text is printed if the check fails.
        QVERIFY2(QString::fromStdString(run.verdict.reasons.front()).contains("lost"),
                 run.verdict.reasons.front().c_str());
        const QJsonObject record = QJsonDocument::fromJson(run.record.toUtf8()).object();
        QCOMPARE(record.value("outcome").toString(), QStringLiteral("ABORTED"));
        // Same shape as the stop case: one finished cycle plus one further entry.
        QCOMPARE(record.value("phases").toArray().size(), 1 + 1);
    }

    void aClosedPortIsAnError()
    {
        // The session is never opened, so Start must give its verdict and emit Finished before it
        // returns, with no waiting.
        gripper::SerialLink link;
        gripper::Session session(link);
        GripTestRun run(session, 1, FastPlan(1));
        QSignalSpy finished(&run, &GripTestRun::Finished);
        run.Start();
        QCOMPARE(finished.size(), 1);
        QCOMPARE(run.verdict().outcome, Outcome::Error);
        QCOMPARE(QString::fromStdString(run.verdict().reasons.front()), QStringLiteral("the port is not open"));
    }
};

// The run needs an event loop but no widgets.
QTEST_GUILESS_MAIN(GripTestRunTest)
#include "tst_griptest_run.moc"
