// What the trend window holds and costs after a long run: a week of status
// polling at 5 replies a second, then ten minutes of a flood, fed to the
// trend's history as the console feeds it, ending now. Reports the memory
// the history holds and the process grew by, and how long one redraw of the
// open window takes (updating the plot and painting it) for each span.
//
//   varnex-bench-trend-long-run --days 7 --flood-rate 20000

#include "trend/TrendData.h"
#include "trend/TrendWindow.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QElapsedTimer>
#include <QLineSeries>

#include <cstdio>
#include <algorithm>
#include <fstream>
#include <string>

namespace {

// Resident memory of the process now, from /proc.
long ResidentKiB()
{
    std::ifstream status("/proc/self/status");
    std::string key;
    long value = 0;
    while (status >> key) {
        if (key == "VmRSS:") {
            status >> value;
            return value;
        }
        status.ignore(1 << 12, '\n');
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    parser.addOption({"days", "Days of polling at 5 replies a second.", "days", "7"});
    parser.addOption({"flood-rate", "Replies a second in the ten minutes of flood after it.", "rate", "20000"});
    parser.process(app);
    const double days = parser.value("days").toDouble();
    const double floodRate = parser.value("flood-rate").toDouble();

    trend::TrendData data;
    trend::TrendWindow window(data);
    window.show();
    app.processEvents();
    const long rssBefore = ResidentKiB();

    // Times end at the trend clock's now, as if the run had just ended.
    const long long polls = static_cast<long long>(days * 24 * 3600 * 5);
    const long long floods = static_cast<long long>(600 * floodRate);
    const double end = data.Now();
    const double floodStart = end - 600;
    const double pollStart = floodStart - polls * 0.2;
    QElapsedTimer feeding;
    feeding.start();
    for (long long i = 0; i < polls; ++i)
        data.history.Add({pollStart + i * 0.2, {int(i % 1000), int(i * 7 % 4096), 200}});
    for (long long i = 0; i < floods; ++i)
        data.history.Add({floodStart + i / floodRate, {int(i % 1000), int(i * 7 % 4096), 200}});
    const double feedNsEach = double(feeding.nsecsElapsed()) / double(polls + floods);
    const long rssAfter = ResidentKiB();

    std::printf("replies=%lld held_MiB=%.2f bound_MiB=%.2f rss_growth_MiB=%.1f add_ns_each=%.0f\n", polls + floods,
                data.history.HeldBytes() / 1048576.0, trend::TrendHistory::CapacityBytes() / 1048576.0,
                (rssAfter - rssBefore) / 1024.0, feedNsEach);

    for (std::size_t i = 0; i < trend::TrendWindow::kSpans.size(); ++i) {
        window.SetSpan(trend::TrendWindow::kSpans[i]);
        qint64 longest = 0;
        for (int round = 0; round < 5; ++round) {
            QElapsedTimer clock;
            clock.start();
            window.Redraw();
            window.repaint();
            longest = std::max(longest, clock.nsecsElapsed());
        }
        std::printf("span_s=%d points_each_line=%lld redraw_and_paint_ms_max=%.1f\n", trend::TrendWindow::kSpans[i],
                    static_cast<long long>(window.series(trend::kOpening)->count()), longest / 1e6);
    }
    return 0;
}
