#pragma once
// A grip test run on a gripper session: the board's opening limits read,
// then one grab, a hold and one open command a cycle, the status sampled on
// its own timer all the while, each cycle measured and judged as it ends,
// the record, CSV and report written as it goes. It ends PASS or FAIL after
// its cycles, ABORTED on Abort (the stop frame goes out first), a lost port,
// a board silent for a second, or a motion command that went out from
// elsewhere, and ERROR when it could not start. The record keeps what was
// measured in every case.

#include "griptest/CycleTracker.h"
#include "griptest/GripPlan.h"
#include "griptest/CycleCsv.h"
#include "griptest/RecordWriter.h"
#include "griptest/ReportFiles.h"
#include "griptest/RunSummary.h"
#include "griptest/RunTimes.h"
#include "griptest/Verdict.h"
#include "protocol/ResponseDecoder.h"

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include <deque>
#include <memory>
#include <optional>

namespace gripper {
class Session;
}

namespace griptest {

class GripTestRun final : public QObject {
    Q_OBJECT

public:
    // A board silent this long ends the run.
    static constexpr int kSilenceMs = 1000;
    // The longest an abort waits for its stop frame to go out.
    static constexpr int kStopWaitMs = 100;

    GripTestRun(gripper::Session& session, int board, const GripPlan& plan, QObject* parent = nullptr);
    ~GripTestRun() override;

    // Where the record, the cycles' CSV and the report go (named by
    // ReportFilesIn); none are written without a folder. Before Start.
    void SetReportFolder(const QString& folder) { m_folder = folder; }

    // Starts the run on the session's open port. The verdict comes with
    // Finished, which may come before Start returns (ERROR).
    void Start();
    // Ends the run ABORTED with `reason`, the stop frame sent first.
    void Abort(const QString& reason);

    // Started and not yet ended (nor ending: an abort waiting for its stop
    // frame to go out is no longer running).
    bool running() const { return m_state != State::Idle && m_state != State::Stopping && m_state != State::Finished; }
    const GripPlan& plan() const { return m_plan; }
    const RunSummary& summary() const { return m_summary; }
    const Verdict& verdict() const { return m_verdict; }
    // The files written, when a folder was given.
    std::optional<ReportFiles> files() const { return m_files; }

signals:
    void CycleFinished(const griptest::CycleResult& result);
    // Cycles done of the plan's, and the time left by the pace so far.
    void Progress(int done, int total, qint64 remainingMs);
    void Finished(const griptest::Verdict& verdict);
    // A file could not be written whole; the run goes on.
    void FileProblem(const QString& message);

private:
    enum class State { Idle, ReadingLimits, Pausing, Cycling, Stopping, Finished };

    double Now() const { return double(m_clock.nsecsElapsed()) / 1e6; }
    static qint64 UtcNow();
    void Tick();
    void OnReply(int address, int code, const protocol::DecodedResponse& values);
    void OnSent(const QByteArray& frame);
    void BeginCycles(OpeningLimits limits);
    void StartCycle();
    void EndCycle();
    // Sends a motion command of ours; false when the line refused it (the
    // run is then ended).
    bool SendMotion(std::uint8_t code, const std::vector<int>& values);
    void End(const Verdict& verdict);

    gripper::Session& m_session;
    int m_board;
    GripPlan m_plan;
    RunSummary m_summary;
    Verdict m_verdict;
    std::optional<Verdict> m_stopping;  // the verdict of an abort waiting for its stop frame
    QString m_folder;
    std::optional<ReportFiles> m_files;
    RecordWriter m_record;
    CycleCsv m_csv;
    RunTimes m_times;

    State m_state = State::Idle;
    QTimer m_tick;
    QElapsedTimer m_clock;
    double m_stateSince = 0;            // when the state (or the pause) began
    double m_lastReplyAt = 0;
    std::optional<OpeningLimits> m_limits;
    std::unique_ptr<CycleTracker> m_tracker;
    int m_cycle = 0;                    // the cycle under way, 1 for the first
    qint64 m_cycleStartUtc = 0;
    bool m_openSent = false;
    std::deque<double> m_statusSentAt;  // status requests out, not yet answered
    std::deque<std::uint8_t> m_ownMotion;  // motion frames of ours not yet seen going out
    std::vector<QMetaObject::Connection> m_connections;
};

}  // namespace griptest
