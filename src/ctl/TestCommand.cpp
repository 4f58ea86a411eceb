// test: the grip test run on the open line, a line a cycle as it ends, the
// summary and verdict at the end. A stop from outside (Ctrl+C, SIGTERM)
// aborts the run, so that the stop frame goes out and the record is
// written ABORTED, before the command ends with the stop's exit code.

#include "ctl/CommandContext.h"
#include "ctl/Failure.h"
#include "ctl/TestRecords.h"
#include "griptest/CycleCsv.h"
#include "griptest/GripTestRun.h"

#include <QDateTime>
#include <QDir>
#include <QEventLoop>
#include <QTimer>

#include <cstdio>
#include <optional>

namespace ctl {

namespace {

// How long a run that was asked to abort may take to end.
constexpr int kAbortWaitMs = griptest::GripTestRun::kStopWaitMs + 2000;

// The cycles as the chosen format prints them: text and JSON a record a
// cycle, CSV the rows of the cycles' CSV file.
class CycleOutput {
public:
    explicit CycleOutput(RecordWriter& out) : m_out(out) {}

    void Write(const griptest::CycleResult& result)
    {
        if (m_out.format() != OutputFormat::Csv) {
            m_out.Write(CycleRecord(result));
            return;
        }
        if (!m_headerWritten)
            WriteOut(stdout, griptest::CycleCsv::Header().toStdString());
        m_headerWritten = true;
        WriteOut(stdout, griptest::CycleCsv::Row(result, QDateTime::currentMSecsSinceEpoch()).toStdString());
    }

private:
    RecordWriter& m_out;
    bool m_headerWritten = false;
};

// The summary, the verdict and the files: on stdout, or on stderr as text
// when stdout carries the cycles' CSV.
void WriteEnd(const griptest::GripTestRun& run, RecordWriter& out)
{
    RecordWriter onStderr(OutputFormat::Text, stderr);
    RecordWriter& writer = out.format() == OutputFormat::Csv ? onStderr : out;
    for (const Record& record : SummaryRecords(run.summary()))
        writer.Write(record);
    writer.Write(CountsRecord(run.summary()));
    writer.Write(VerdictRecord(run.verdict()));
    if (run.files())
        writer.Write(FilesRecord(*run.files()));
}

// Lets the run end after an abort: the stop frame out, the record closed.
void AwaitEnd(griptest::GripTestRun& run, const bool& finished)
{
    QEventLoop loop;
    QObject::connect(&run, &griptest::GripTestRun::Finished, &loop, &QEventLoop::quit);
    QTimer::singleShot(kAbortWaitMs, &loop, &QEventLoop::quit);
    if (!finished)
        loop.exec();
}

QString AbortReason(const Failure& failure)
{
    switch (failure.code()) {
    case kExitInterrupted:
        return QStringLiteral("interrupted by Ctrl+C");
    case kExitTerminated:
        return QStringLiteral("terminated by SIGTERM");
    default:
        return failure.message();
    }
}

int ExitCodeOf(const griptest::Verdict& verdict, bool portLost)
{
    switch (verdict.outcome) {
    case griptest::Outcome::Pass:
        return kExitDone;
    case griptest::Outcome::Fail:
        return kExitTestFailed;
    case griptest::Outcome::Aborted:
    case griptest::Outcome::Error:
        break;
    }
    return portLost ? kExitPortLost : kExitNoReply;
}

}  // namespace

int RunTest(const CtlRequest& request, gripper::Session& session, LineWait& wait, RecordWriter& out)
{
    if (!request.reportFolder.isEmpty() && !QDir().mkpath(request.reportFolder))
        throw Failure(kExitOutputNotWritten,
                      QStringLiteral("--report %1: the folder cannot be made").arg(request.reportFolder));

    griptest::GripTestRun run(session, request.board, request.plan);
    if (!request.reportFolder.isEmpty())
        run.SetReportFolder(request.reportFolder);

    CycleOutput cycles(out);
    bool finished = false;
    bool portLost = false;
    // A line that could not be printed: thrown once the run is stopped,
    // never through the run's signal.
    std::optional<Failure> outputFailure;
    QObject::connect(&run, &griptest::GripTestRun::CycleFinished, &run, [&](const griptest::CycleResult& result) {
        if (outputFailure)
            return;
        try {
            cycles.Write(result);
        } catch (const Failure& failure) {
            outputFailure = failure;
        }
    });
    QObject::connect(&run, &griptest::GripTestRun::FileProblem, &run, [](const QString& message) {
        std::fprintf(stderr, "varnexctl: %s\n", qPrintable(message));
    });
    QObject::connect(&run, &griptest::GripTestRun::Finished, &run, [&finished] { finished = true; });
    QObject::connect(&session.link(), &gripper::Link::Lost, &run, [&portLost] { portLost = true; });

    run.Start();
    try {
        while (!wait.Until([&] { return finished || outputFailure; },
                                   SteadyClock::now() + std::chrono::hours(1))) {
        }
        if (outputFailure)
            throw *outputFailure;
    } catch (const Failure& failure) {
        // A stop from outside, or the output gone: the gripper stopped and
        // the record kept before the command ends.
        run.Abort(AbortReason(failure));
        AwaitEnd(run, finished);
        if (failure.code() != kExitOutputNotWritten && finished) {
            try {
                WriteEnd(run, out);
            } catch (const Failure&) {
                // The stop's own exit code and message tell more.
            }
        }
        throw;
    }
    WriteEnd(run, out);
    return ExitCodeOf(run.verdict(), portLost);
}

}  // namespace ctl
