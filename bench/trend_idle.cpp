// What the trend window costs while nothing happens: the console with the
// trend attached as the application attaches it, no port open and no data,
// first with the trend window closed, then with it open. Reports the
// process's CPU time a second in each state.
//
//   varnex-bench-trend-idle --seconds 20

#include "ui/MessagePresenter.h"
#include "app/ConsoleAttachments.h"
#include "link/SerialLink.h"
#include "session/Session.h"
#include "trend/TrendWindow.h"
#include "console/VarnexDlg.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTest>
#include <QTimer>

#include <cstdio>
#include <sys/resource.h>

namespace {

double CpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// CPU milliseconds a second while the event loop runs for `seconds`.
double IdleCpuMsPerSecond(double seconds)
{
    const double before = CpuSeconds();
    QElapsedTimer clock;
    clock.start();
    QEventLoop loop;
    QTimer::singleShot(static_cast<int>(seconds * 1000), &loop, &QEventLoop::quit);
    loop.exec();
    return (CpuSeconds() - before) * 1000 / (clock.elapsed() / 1000.0);
}

}  // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    parser.addOption({"seconds", "Seconds to measure in each state.", "seconds", "20"});
    parser.process(app);
    const double seconds = parser.value("seconds").toDouble();

    ui::ModalMessagePresenter presenter;
    gripper::SerialLink link;
    gripper::Session session(link);
    console::CMainDlg dlg(session, nullptr, &presenter);
    app::ConsoleAttachments attachments(session, dlg, &presenter);
    trend::TrendAttachment& trend = attachments.trend();
    dlg.show();
    if (!QTest::qWaitForWindowExposed(&dlg))
        return 1;
    QTest::qWait(500);
    const double closed = IdleCpuMsPerSecond(seconds);
    trend.OpenTrendWindow();
    if (!QTest::qWaitForWindowExposed(trend.window()))
        return 1;
    QTest::qWait(500);
    const double open = IdleCpuMsPerSecond(seconds);
    std::printf("seconds=%.0f idle_cpu_ms_per_s_window_closed=%.2f idle_cpu_ms_per_s_window_open=%.2f\n", seconds,
                closed, open);
    return 0;
}
