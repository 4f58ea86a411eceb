/*
 * Runs a grip test on one board through a session. Start checks the report files, the plan and the
 * port, asks the board for its opening limits, and starts a timer at the sample interval. Once the
 * limits arrive, each cycle sends a grab and feeds status replies to a fresh CycleTracker. It
 * sends the open after the hold or after a miss, then records the result and pauses before the
 * next cycle. Commands the run sends itself are queued in m_ownMotion, so that OnSent can tell
 * them apart from commands sent elsewhere, which abort the run. Every ending passes through End,
 * which writes the files and emits Finished.
 */
#include "griptest/GripTestRun.h"

#include "griptest/HtmlReport.h"
#include "protocol/LineConstants.h"
#include "protocol/Protocol.h"
#include "serial/CommError.h"
#include "session/Session.h"

#include <QDateTime>
#include <QDir>

#include <algorithm>
#include <variant>

using namespace protocol;

namespace griptest {

namespace {

// A device that went away refuses what is sent to it before its loss is
// reported: that is the port lost, whatever was being sent.
QString RefusalReason(const QString& refused, const serial::CommError& error)
{
    if (error.kind() == serial::CommError::Kind::PortLost)
        return QStringLiteral("the port was lost (%1)").arg(QString::fromUtf8(error.what()));
    return QStringLiteral("%1: %2").arg(refused, QString::fromUtf8(error.what()));
}

// A status request whose reply has not come this long after it is taken as
// lost, so that the next reply is not paired with it.
constexpr double kStatusReplyMs = 200;

// Names a command for messages. A code without a name is shown as two hex digits, so 0x2a gives
// "0x2a".
QString CodeName(std::uint8_t code)
{
    switch (code) {
    case CMD_GRAB:
        return QStringLiteral("grab");
    case CMD_GRAB_HOLD:
        return QStringLiteral("continuous grab");
    case CMD_RELEASE:
        return QStringLiteral("open");
    case CMD_SET_OPENING:
        return QStringLiteral("set opening limits");
    case CMD_ZERO_CAL:
        return QStringLiteral("zero calibration");
    case CMD_SAVE_PARAMS:
        return QStringLiteral("save parameters");
    default:
        return QStringLiteral("0x%1").arg(code, 2, 16, QLatin1Char('0'));
    }
}

}  // namespace

GripTestRun::GripTestRun(gripper::Session& session, int board, const GripPlan& plan, QObject* parent)
    : QObject(parent), m_session(session), m_board(board), m_plan(plan), m_summary(m_plan)
{
    m_tick.setTimerType(Qt::PreciseTimer);
    connect(&m_tick, &QTimer::timeout, this, &GripTestRun::Tick);
}

// End empties the list, so this only undoes the connections of a run destroyed while it was still
// running.
GripTestRun::~GripTestRun()
{
    for (const QMetaObject::Connection& connection : m_connections)
        disconnect(connection);
}

qint64 GripTestRun::UtcNow()
{
    return QDateTime::currentMSecsSinceEpoch();
}

void GripTestRun::Start()
{
    // A second call to Start is ignored.
    if (m_state != State::Idle)
        return;
    m_clock.start();
    m_times = RunTimes{m_board, UtcNow(), 0};
    m_state = State::ReadingLimits;
    gripper::Link& link = m_session.link();
    // The connections are kept so that End can undo them and no reply reaches a finished run.
    m_connections.push_back(connect(&m_session, &gripper::Session::ReplyDecoded, this, &GripTestRun::OnReply));
    m_connections.push_back(connect(&link, &gripper::Link::BytesSent, this, &GripTestRun::OnSent));
    m_connections.push_back(connect(&link, &gripper::Link::Lost, this, [this] {
        Abort(QStringLiteral("the port was lost"));
    }));

    // With no folder given, m_files stays empty and End writes no files.
    if (!m_folder.isEmpty()) {
        m_files = ReportFilesIn(m_folder, m_plan.dut, m_times.startUtcMs);
        QString error;
        if (!QDir().mkpath(m_folder)) {
            End(Stopped(Outcome::Error, "cannot make the report folder " + m_folder.toStdString()));
            return;
        }
        // Both Open calls report into the same error text. If the record fails to open, the CSV is
        // never opened.
        if (!m_record.Open(m_files->record, m_plan, m_times.startUtcMs, &error) || !m_csv.Open(m_files->cycles, &error)) {
            End(Stopped(Outcome::Error, error.toStdString()));
            return;
        }
    }
    // The plan is checked after the files are opened. A plan that cannot run therefore still ends
    // with a record and a report that carry the Error verdict.
    const QString problem = PlanProblem(m_plan);
    if (!problem.isEmpty()) {
        End(Stopped(Outcome::Error, "the plan cannot run: " + problem.toStdString()));
        return;
    }
    if (!link.isOpen() || link.openDevice().isEmpty()) {
        End(Stopped(Outcome::Error, "the port is not open"));
        return;
    }
    // Marks the start of the limit read, which Tick measures against kSilenceMs.
    m_stateSince = Now();
    try {
        m_session.Send(static_cast<std::uint8_t>(m_board), CMD_READ_OPENING);
    } catch (const serial::CommError& e) {
        End(Stopped(Outcome::Error, std::string("the line refused the first command: ") + e.what()));
        return;
    }
    // The timer only starts once the first command has been accepted.
    m_tick.start(m_plan.sampleMs);
}

void GripTestRun::Abort(const QString& reason)
{
    if (!running())
        return;
    std::string why = reason.toStdString();
    if (m_state == State::Cycling)
        why += " (cycle " + std::to_string(m_cycle) + " was under way and is not counted)";
    // The stop first, whatever else fails; a port that is gone takes none.
    if (m_session.link().isOpen() && !m_session.link().openDevice().isEmpty()) {
        // Queued before Send, so that OnSent counts it as the run's own frame. It is taken off the
        // queue again if Send throws.
        m_ownMotion.push_back(CMD_ESTOP);
        try {
            m_session.Send(static_cast<std::uint8_t>(m_board), CMD_ESTOP);
        } catch (const serial::CommError&) {
            m_ownMotion.pop_back();
        }
    }
    Verdict verdict = Stopped(Outcome::Aborted, why);
    for (const FailedCycle& cycle : m_summary.failedCycles())
        verdict.failedCycles.push_back(cycle.cycle);
    // A stop that waits for its frame gap is out within milliseconds: the
    // run ends when it has gone, so that a front end that quits on Finished
    // does not take it with it.
    if (!m_ownMotion.empty() && m_ownMotion.back() == CMD_ESTOP) {
        // While Stopping, the run ends in one of two ways: OnSent sees the stop frame go out, or
        // kStopWaitMs passes, whichever comes first. The state check keeps End from running twice.
        m_state = State::Stopping;
        m_tick.stop();
        m_stopping = verdict;
        QTimer::singleShot(kStopWaitMs, this, [this] {
            if (m_state == State::Stopping)
                End(*m_stopping);
        });
        return;
    }
    End(verdict);
}

void GripTestRun::Tick()
{
    const double now = Now();
    // Until the limits arrive, Tick only watches for silence and sends no status requests.
    if (m_state == State::ReadingLimits) {
        if (now - m_stateSince > kSilenceMs)
            End(Stopped(Outcome::Error, "board " + std::to_string(m_board) + " does not answer: its opening limits "
                                        "could not be read"));
        return;
    }
    if (now - m_lastReplyAt > kSilenceMs) {
        Abort(QStringLiteral("board %1 went silent: no status reply for a second").arg(m_board));
        return;
    }
    // Drops request times older than kStatusReplyMs. A request that reached the board 250 ms ago
    // with no reply yet is discarded, so the next reply pairs with a later request.
    while (!m_statusSentAt.empty() && now - m_statusSentAt.front() > kStatusReplyMs)
        m_statusSentAt.pop_front();
    try {
        m_session.Send(static_cast<std::uint8_t>(m_board), CMD_READ_STATUS);
    } catch (const serial::CommError& e) {
        Abort(RefusalReason(QStringLiteral("the line refused a status request"), e));
        return;
    }
    // The run may have ended while the request was being sent, so it is checked again.
    if (!running())
        return;
    if (m_state == State::Pausing && now - m_stateSince >= m_plan.pauseMs)
        StartCycle();
    else if (m_state == State::Cycling && !m_openSent) {
        const CycleTracker::Phase phase = m_tracker->phase();
        // The hold counts from the moment the grip was computed, not from the sample that showed
        // it. OnReply makes the same check, so the open goes out at whichever comes first, and
        // m_openSent lets it go out only once per cycle.
        if (phase == CycleTracker::Phase::Missed ||
            (phase == CycleTracker::Phase::Holding && now >= *m_tracker->gripAtMs() + m_plan.holdMs)) {
            m_openSent = true;
            SendMotion(CMD_RELEASE, {m_plan.speed});
        }
    }
}

void GripTestRun::OnSent(const QByteArray& frame)
{
    // The command code is the fifth byte, so shorter frames are ignored. Stopping is let through
    // so that the stop frame can end the run.
    if ((!running() && m_state != State::Stopping) || frame.size() < 5)
        return;
    const auto code = static_cast<std::uint8_t>(frame[4]);
    const double now = Now();
    if (code == CMD_READ_STATUS) {
        // The board reads its state as the request has reached it: the
        // frame's time on the line after it went out (10 bits a byte).
        m_statusSentAt.push_back(now + frame.size() * 10 * 1000.0 / kBaudRate);
        return;
    }
    if (code == CMD_READ_OPENING)
        return;
    // Only the front of the queue is matched, since the run's commands go out in the order they
    // were sent. Any other motion code counts as coming from elsewhere.
    if (!m_ownMotion.empty() && m_ownMotion.front() == code) {
        m_ownMotion.pop_front();
        if (m_state == State::Stopping && code == CMD_ESTOP) {
            End(*m_stopping);
            return;
        }
        // The cycle's times run from the moment the command went out.
        if (m_tracker && code == CMD_GRAB)
            m_tracker->GrabSent(now);
        else if (m_tracker && code == CMD_RELEASE)
            m_tracker->OpenSent(now);
        return;
    }
    Abort(code == CMD_ESTOP ? QStringLiteral("the emergency stop was sent")
                            : QStringLiteral("a %1 command went out from elsewhere during the test").arg(CodeName(code)));
}

void GripTestRun::OnReply(int address, int, const DecodedResponse& values)
{
    // Replies from other boards are ignored. Any reply from this board resets the silence watch.
    if (!running() || address != m_board)
        return;
    const double now = Now();
    m_lastReplyAt = now;
    if (const auto* limits = std::get_if<protocol::OpeningLimits>(&values)) {
        if (m_state == State::ReadingLimits)
            BeginCycles(OpeningLimits{limits->max, limits->min});
        return;
    }
    const auto* status = std::get_if<GripperStatus>(&values);
    if (!status)
        return;
    // The board answers as the request comes: the state it tells is of the
    // moment the request reached it, however late its reply is read here.
    double at = now;
    // The reply is paired with the oldest pending request. Taking the minimum keeps a sample from
    // being dated after its reply was read. For example, a request that reached the board at
    // 1002.3 ms with its reply read at 1010 gives a sample at 1002.3.
    if (!m_statusSentAt.empty()) {
        at = std::min(m_statusSentAt.front(), now);
        m_statusSentAt.pop_front();
    }
    // The pending request times are used up even outside a cycle, so that pairing stays in step
    // through the pauses.
    if (m_state != State::Cycling)
        return;
    const CycleTracker::Phase phase =
        m_tracker->Feed(StatusSample{at, status->opening, status->strain, status->strainThreshold});
    if (phase == CycleTracker::Phase::Done) {
        EndCycle();
    } else if (!m_openSent && (phase == CycleTracker::Phase::Missed ||
                               (phase == CycleTracker::Phase::Holding && now >= *m_tracker->gripAtMs() + m_plan.holdMs))) {
        m_openSent = true;
        SendMotion(CMD_RELEASE, {m_plan.speed});
    }
}

void GripTestRun::BeginCycles(OpeningLimits limits)
{
    m_limits = limits;
    StartCycle();
}

void GripTestRun::StartCycle()
{
    ++m_cycle;
    // Each cycle gets a fresh tracker. BeginCycles has set m_limits before the first cycle starts.
    m_tracker = std::make_unique<CycleTracker>(m_plan, *m_limits);
    m_openSent = false;
    m_cycleStartUtc = UtcNow();
    m_state = State::Cycling;
    m_stateSince = Now();
    // GrabSent is called from OnSent when the frame actually goes out, so the grip time counts
    // from the line.
    SendMotion(CMD_GRAB, {m_plan.speed, m_plan.force});
}

void GripTestRun::EndCycle()
{
    const CycleResult result = m_tracker->Result(m_cycle);
    const qint64 endUtc = UtcNow();
    m_summary.Add(result);
    m_record.AddCycle(result, m_cycleStartUtc, endUtc);
    m_csv.Add(result, endUtc);
    emit CycleFinished(result);
    const qint64 elapsed = endUtc - m_times.startUtcMs;
    // The time left is estimated from the average so far. After 3 of 10 cycles in 30000 ms, it
    // gives 30000 / 3 × 7 = 70000 ms.
    emit Progress(m_cycle, m_plan.cycles, elapsed / m_cycle * (m_plan.cycles - m_cycle));
    // A slot connected to CycleFinished or Progress may have aborted the run.
    if (!running())
        return;
    if (m_cycle >= m_plan.cycles) {
        End(JudgeRun(m_summary));
        return;
    }
    m_state = State::Pausing;
    m_stateSince = Now();
}

// Returns false once the refusal has already aborted the run.
bool GripTestRun::SendMotion(std::uint8_t code, const std::vector<int>& values)
{
    m_ownMotion.push_back(code);
    try {
        m_session.Send(static_cast<std::uint8_t>(m_board), code, values);
    } catch (const serial::CommError& e) {
        m_ownMotion.pop_back();
        Abort(RefusalReason(QStringLiteral("the line refused the %1 command").arg(CodeName(code)), e));
        return false;
    }
    return true;
}

void GripTestRun::End(const Verdict& verdict)
{
    m_tick.stop();
    for (const QMetaObject::Connection& connection : m_connections)
        disconnect(connection);
    m_connections.clear();
    m_state = State::Finished;
    m_verdict = verdict;
    m_times.endUtcMs = UtcNow();
    // Each file is written even if an earlier one failed, and each failure is emitted on its own
    // as FileProblem.
    if (m_files && m_record.isOpen()) {
        QString error;
        if (!m_record.Finish(m_summary, m_verdict, m_board, m_times.endUtcMs, &error))
            emit FileProblem(error);
        if (!m_csv.Close(&error))
            emit FileProblem(error);
        if (!WriteHtmlReport(m_files->report, m_summary, m_verdict, m_times, &error))
            emit FileProblem(error);
    }
    // Finished comes last, after every file has been written.
    emit Finished(m_verdict);
}

}  // namespace griptest
