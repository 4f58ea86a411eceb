// The grip test against the simulator on a pty: how far its grip and
// release times and its opening at grip lie from what the simulator did
// (median and worst), the process's memory as the cycles go (the record is
// streamed, so it stays flat), and the size of the report written.
//   varnex-bench-griptest [--cycles N] [--time-scale K] [--hold MS] [--pause MS]

#include "griptest/GripTestRun.h"
#include "link/SerialLink.h"
#include "session/Session.h"
#include "support/SimProcess.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

using namespace griptest;

namespace {

// Reads the process's resident memory in KiB from the VmRSS line of /proc/self/status, or returns
// -1 if no such line is read; stol skips the spaces after the tag and stops at the " kB" unit.
long ResidentKiB()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmRSS:", 0) == 0)
            return std::stol(line.substr(6));
    }
    return -1;
}

// Holds the absolute differences for one measure; Print sorts them in place, so it is meant to run
// once, after all values are added.
struct Errors {
    std::vector<double> values;

    void Print(const char* what, const char* units)
    {
        if (values.empty()) {
            std::printf("%-16s no figures\n", what);
            return;
        }
        std::sort(values.begin(), values.end());
        // For an even count the upper middle is taken as the median: with four sorted values it
        // prints values[2], and the worst is the last one.
        std::printf("%-16s median error %.2f %s, worst %.2f %s (%zu cycles)\n", what, values[values.size() / 2], units,
                    values.back(), units, values.size());
    }
};

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    int cycles = 50;
    QString timeScale = "1";
    int holdMs = 200;
    int pauseMs = 50;
    const QStringList arguments = app.arguments();
    // Arguments are read as flag and value pairs: an unknown flag skips its value, a trailing flag
    // without a value is ignored, and toInt gives 0 for text that is not a number.
    for (int i = 1; i + 1 < arguments.size(); i += 2) {
        if (arguments[i] == "--cycles")
            cycles = arguments[i + 1].toInt();
        else if (arguments[i] == "--time-scale")
            timeScale = arguments[i + 1];
        else if (arguments[i] == "--hold")
            holdMs = arguments[i + 1].toInt();
        else if (arguments[i] == "--pause")
            pauseMs = arguments[i + 1].toInt();
    }
    QTemporaryDir dir;
    const QString truthPath = dir.filePath("truth.csv");
    // The simulator writes what it actually did in each cycle to truth.csv in the temporary
    // folder, and those rows are compared with the measured values after the run.
    SimProcess sim("BENCHGT", {"--quiet", "--jitter", "2", "--time-scale", timeScale, "--truth", truthPath});
    gripper::SerialLink link;
    gripper::Session session(link);
    session.Open(serial::PortEntry{"BENCHGT", sim.linkPath()});

    GripPlan plan;
    plan.cycles = cycles;
    plan.speed = 1000;
    plan.holdMs = holdMs;
    plan.pauseMs = pauseMs;
    plan.dut = "BENCH-1";
    plan.LimitsOf(Measure::OpeningAtGrip) = Limits{295.0, 305.0, {}, {}};
    plan.FillDefaultLimits();
    GripTestRun run(session, 1, plan);
    run.SetReportFolder(dir.filePath("reports"));

    struct Measured {
        double gripMs = NAN;
        double opening = NAN;
        double releaseMs = NAN;
    };
    std::vector<Measured> measured;
    long rssAtTenth = 0;
    // Cycles are stored in the order they finish, with NaN where a result has no value, so entry i
    // lines up with data row i of the truth file; at most 100000 are kept.
    QObject::connect(&run, &GripTestRun::CycleFinished, [&](const CycleResult& result) {
        const auto value = [&](Measure m) { return result.ValueOf(m) ? *result.ValueOf(m) : NAN; };
        if (int(measured.size()) < 100000)
            measured.push_back({value(Measure::GripTime), value(Measure::OpeningAtGrip), value(Measure::ReleaseTime)});
        // Memory is sampled once, at cycle max(1, cycles / 10): cycle 5 for 50 cycles, and cycle 1
        // for fewer than 20.
        if (result.cycle == std::max(1, cycles / 10))
            rssAtTenth = ResidentKiB();
    });
    QSignalSpy finished(&run, &GripTestRun::Finished);
    const long rssAtStart = ResidentKiB();
    run.Start();
    // Waits in 60 s steps until Finished arrives, with no limit on the total wait.
    while (finished.isEmpty())
        finished.wait(60000);
    const long rssAtEnd = ResidentKiB();
    // Lets queued events run for 100 ms before the simulator is stopped.
    QTest::qWait(100);
    sim.Stop();

    Errors grip, opening, release;
    QFile truth(truthPath);
    truth.open(QIODevice::ReadOnly);
    // Skips the header row. A row needs at least five fields: field 2 is the grip time, 3 the
    // opening and 4 the release time, with 2 and 4 empty when the simulator recorded none.
    truth.readLine();
    for (std::size_t i = 0; !truth.atEnd(); ++i) {
        const QList<QByteArray> fields = truth.readLine().trimmed().split(',');
        if (i >= measured.size() || fields.size() < 5)
            continue;
        // The opening error is counted only for cycles that also count a grip time error, so both
        // lists cover the same cycles.
        if (!fields[2].isEmpty() && std::isfinite(measured[i].gripMs)) {
            grip.values.push_back(std::fabs(measured[i].gripMs - fields[2].toDouble()));
            opening.values.push_back(std::fabs(measured[i].opening - fields[3].toDouble()));
        }
        if (!fields[4].isEmpty() && std::isfinite(measured[i].releaseMs))
            release.values.push_back(std::fabs(measured[i].releaseMs - fields[4].toDouble()));
    }
    std::printf("%d cycles, time scale %s, sampled every %d ms: %s\n", run.summary().cycles(), qPrintable(timeScale),
                plan.sampleMs, OutcomeName(run.verdict().outcome));
    grip.Print("grip time", "ms");
    opening.Print("opening at grip", "counts");
    release.Print("release time", "ms");
    std::printf("memory (RSS): %ld KiB at the start, %ld KiB after a tenth of the cycles, %ld KiB at the end\n",
                rssAtStart, rssAtTenth, rssAtEnd);
    // Sizes are printed and the report is kept only when the run produced its files.
    if (run.files()) {
        std::printf("record %lld bytes, cycles CSV %lld bytes, report %lld bytes\n",
                    QFileInfo(run.files()->record).size(), QFileInfo(run.files()->cycles).size(),
                    QFileInfo(run.files()->report).size());
        const QString keep = qEnvironmentVariable("VARNEX_BENCH_KEEP_REPORT");
        if (!keep.isEmpty()) {
            // The old file is removed first because QFile::copy does not overwrite an existing
            // target.
            QFile::remove(keep);
            QFile::copy(run.files()->report, keep);
        }
    }
    return 0;
}
