#pragma once
// One grip test the bridge runs on a board of one of its lines, as varnexctl
// test runs it: griptest::GripTestRun on the line's session, its record
// written into a folder of the test's own and read back whole when the run
// ends, to be published; the folder goes with the test.
//
// While the test runs, the line's own round-robin polling is held. The run
// samples its board itself every sample_ms, and a session takes replies
// only from the address its last frame went to: a status request of the
// line's to another board between two of the run's would leave the run's
// next reply untaken and its samples out of step. So the tested board's
// status comes from the run's samples (published on its status topic as
// the line's own replies are), and the line's other boards, unasked, turn
// silent until the test ends and polling goes on. Anything else sent on the
// line meanwhile is the run's business: an emergency stop, or a motion
// command from elsewhere, ends it ABORTED.

#include "griptest/GripPlan.h"
#include "griptest/GripTestRun.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QTemporaryDir>

namespace bridge {

class LineBridge;

class BoardGripTest final : public QObject {
    Q_OBJECT

public:
    BoardGripTest(LineBridge& line, int board, const griptest::GripPlan& plan, QObject* parent = nullptr);
    ~BoardGripTest() override;

    LineBridge& line() const { return m_line; }
    int board() const { return m_board; }

    // Starts the run with the line's polling held. Why it could not start,
    // empty when it runs; Finished may come before this returns (ERROR).
    QString Start();
    // Ends the run ABORTED with `reason`, the stop frame first.
    void Abort(const QString& reason) { m_run.Abort(reason); }

signals:
    // The run ended; `record` is its record as written, empty when it could
    // not be read back whole.
    void Finished(int board, const QByteArray& record, const griptest::Verdict& verdict);

private:
    void OnFinished(const griptest::Verdict& verdict);
    void ReleasePolling();

    LineBridge& m_line;
    int m_board;
    bool m_holdingPolling = false;
    QTemporaryDir m_folder;
    griptest::GripTestRun m_run;
};

}  // namespace bridge
