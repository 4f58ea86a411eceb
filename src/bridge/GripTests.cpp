/*
 * Keeps the running BoardGripTest objects of a station's bridge and each board's last record.
 * Start refuses while shutting down, when the board or its line already runs a test, or when the
 * line is not open. It then makes the test a child of this object, tracks it in m_running and
 * starts it. OnFinished untracks the test, defers its deletion, and keeps and emits any non-empty
 * record. Shutdown aborts every run and waits in a local event loop until all have finished or
 * kShutdownWaitMs has passed.
 */
#include "bridge/GripTests.h"

#include "bridge/LineBridge.h"

#include <QEventLoop>
#include <QTimer>

#include <algorithm>

namespace bridge {

namespace {

// The longest Shutdown waits for the runs to end: their stop frames out.
constexpr int kShutdownWaitMs = griptest::GripTestRun::kStopWaitMs + 400;

}  // namespace

GripTests::GripTests(const QString& station, QObject* parent) : QObject(parent), m_station(station) {}

std::optional<int> GripTests::TestedBoard(const LineBridge& line) const
{
    for (const BoardGripTest* test : m_running) {
        if (&test->line() == &line)
            return test->board();
    }
    return std::nullopt;
}

// The plan is taken by value so that an empty station can be filled in without touching the
// caller's plan.
QString GripTests::Start(LineBridge& line, int board, griptest::GripPlan plan)
{
    if (m_shutDown)
        return QStringLiteral("the bridge is stopping");
    // The board is checked before the line, so a board already under test gets the board message,
    // not the line message.
    for (const BoardGripTest* test : m_running) {
        if (test->board() == board)
            return QStringLiteral("board %1 is already running a grip test").arg(board);
        if (&test->line() == &line)
            return QStringLiteral("%1 is running a grip test on board %2: one test a line at a time")
                .arg(line.config().section)
                .arg(test->board());
    }
    if (!line.open())
        return QStringLiteral("%1 is lost: its port %2 is not open").arg(line.config().section, line.config().port);
    if (plan.station.isEmpty())
        plan.station = m_station;

    auto* test = new BoardGripTest(line, board, plan, this);
    // The pointer is captured so that OnFinished knows which run ended.
    connect(test, &BoardGripTest::Finished, this,
            [this, test](int finishedBoard, const QByteArray& record) { OnFinished(test, finishedBoard, record); });
    // Tracked before Start, so a Finished sent from inside Start finds it and removes it.
    m_running.push_back(test);
    const QString error = test->Start();
    // A run that ended as it started has gone already; one that never began
    // goes here.
    const auto kept = std::find(m_running.begin(), m_running.end(), test);
    if (!error.isEmpty() && kept != m_running.end()) {
        m_running.erase(kept);
        test->deleteLater();
    }
    return error;
}

void GripTests::Shutdown(const QString& reason)
{
    m_shutDown = true;
    // A copy, because OnFinished erases from m_running while the runs are aborted.
    const std::vector<BoardGripTest*> tests = m_running;
    QEventLoop loop;
    for (BoardGripTest* test : tests) {
        // Connected before Abort so that a run ending at once is seen; the loop quits only when no
        // run is left.
        connect(test, &BoardGripTest::Finished, &loop, [this, &loop] {
            if (m_running.empty())
                loop.quit();
        });
    }
    for (BoardGripTest* test : tests)
        test->Abort(reason);
    // All runs ended within Abort: nothing to wait for.
    if (m_running.empty())
        return;
    // Bounds the wait when some run does not finish in time.
    QTimer::singleShot(kShutdownWaitMs, &loop, &QEventLoop::quit);
    loop.exec();
}

void GripTests::OnFinished(BoardGripTest* test, int board, const QByteArray& record)
{
    m_running.erase(std::remove(m_running.begin(), m_running.end(), test), m_running.end());
    // Finished comes from within the run: the test goes once it has returned.
    test->deleteLater();
    // A run with no record leaves the board's earlier record in place.
    if (record.isEmpty())
        return;
    // Replaces any earlier record of the same board.
    m_records[board] = record;
    emit RecordReady(board, record);
}

}  // namespace bridge
