// Floods the running console with status replies through a pseudo-terminal
// and reports how fast it takes them in and shows them, what it costs, and
// the longest time the event loop was kept from running.
//
//   varnex-bench-log-flood --bytes 10000000 --hex on
//
// The last reply carries a distinct opening value; the run ends when the
// console shows it and the log holds every byte.

#include "ControlIds.h"
#include "FrameCodec.h"
#include "LogPane.h"
#include "VarnexDlg.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QCommandLineParser>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QTimer>

#include <atomic>
#include <cstdio>
#include <fcntl.h>
#include <pty.h>
#include <sys/resource.h>
#include <termios.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

constexpr int kLastOpening = 12345;

class SilentPresenter final : public MessagePresenter {
public:
    void Show(QWidget*, const BoxRequest& request) override
    {
        std::fprintf(stderr, "box: %s\n", qPrintable(request.text));
    }
};

std::vector<std::uint8_t> StatusReplies(std::size_t bytes)
{
    std::vector<std::uint8_t> stream;
    stream.reserve(bytes + 12);
    int n = 0;
    while (stream.size() + 24 <= bytes) {
        const auto frame = protocol::EncodeFrame(protocol::kResponseHeader, 1, protocol::CMD_READ_STATUS,
                                                 {n % 1000, (n * 7) % 4096, 3000});
        stream.insert(stream.end(), frame.begin(), frame.end());
        ++n;
    }
    const auto last =
        protocol::EncodeFrame(protocol::kResponseHeader, 1, protocol::CMD_READ_STATUS, {kLastOpening, 0, 0});
    stream.insert(stream.end(), last.begin(), last.end());
    return stream;
}

double CpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

long PeakMemoryKiB()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

void Click(CMainDlg& dlg, int id)
{
    qobject_cast<QAbstractButton*>(dlg.GetDlgItem(id))->click();
}

}  // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    parser.addOption({"bytes", "Bytes of status replies to send.", "count", "1000000"});
    parser.addOption({"hex", "Hex log on or off.", "on|off", "on"});
    parser.process(app);
    const std::size_t bytes = parser.value("bytes").toULongLong();
    const bool hexLog = parser.value("hex") == QLatin1String("on");

    int master = -1;
    int slave = -1;
    char name[256] = {};
    if (openpty(&master, &slave, name, nullptr, nullptr) != 0) {
        std::perror("openpty");
        return 1;
    }
    termios raw{};
    tcgetattr(slave, &raw);
    cfmakeraw(&raw);
    tcsetattr(slave, TCSANOW, &raw);

    SilentPresenter presenter;
    CMainDlg dlg(nullptr, &presenter);
    dlg.show();
    dlg.SetDlgItemText(IDC_PORT, QString::fromLocal8Bit(name));
    Click(dlg, IDC_OPEN_PORT);
    Click(dlg, IDC_READ_OPENING);  // replies from board 1 are taken from now on
    if (hexLog) {
        Click(dlg, IDC_DISPLAY);
        qobject_cast<QCheckBox*>(dlg.GetDlgItem(IDC_HEX_DISPLAY))->setChecked(true);
    }
    app.processEvents();
    char command[6];  // the read-opening frame, not wanted here
    if (read(master, command, sizeof command) != sizeof command)
        return 1;

    const std::vector<std::uint8_t> stream = StatusReplies(bytes);
    const qsizetype expectedLog = hexLog ? qsizetype(3 * stream.size()) : 0;

    // The longest gap between ticks of a 5 ms timer is the longest stall.
    QElapsedTimer clock;
    qint64 lastTick = 0;
    qint64 longestStall = 0;
    QTimer ticker;
    ticker.setTimerType(Qt::PreciseTimer);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        const qint64 now = clock.nsecsElapsed();
        longestStall = std::max(longestStall, now - lastTick);
        lastTick = now;
    });

    const double cpuBefore = CpuSeconds();
    clock.start();
    ticker.start(5);
    std::thread writer([&] {
        std::size_t done = 0;
        while (done < stream.size()) {
            const ssize_t n = write(master, stream.data() + done, stream.size() - done);
            if (n > 0)
                done += std::size_t(n);
        }
    });

    // Done when the last reply's value is on the screen (read from the field
    // itself: reading through the dialog would hurry the field updates).
    auto* opening = qobject_cast<QLineEdit*>(dlg.GetDlgItem(IDC_OPENING));
    QTimer check;
    QObject::connect(&check, &QTimer::timeout, [&] {
        if (opening->text() == QString::number(kLastOpening) && dlg.logText().size() == expectedLog)
            QCoreApplication::exit(0);  // quit() would first ask the console to close, which it refuses
    });
    check.start(1);
    app.exec();
    // Shown: the pane lays out and paints the whole log's end state.
    dlg.GetDlgItem(IDC_RX_LOG)->repaint();
    const double seconds = clock.nsecsElapsed() / 1e9;
    const double cpu = CpuSeconds() - cpuBefore;
    writer.join();

    std::printf("bytes=%zu hex_log=%s seconds=%.3f rate_MBps=%.2f cpu_s=%.3f peak_rss_MiB=%.1f "
                "longest_stall_ms=%.1f log_chars=%lld log_lines=%lld\n",
                stream.size(), hexLog ? "on" : "off", seconds, stream.size() / seconds / 1e6, cpu,
                PeakMemoryKiB() / 1024.0, longestStall / 1e6, static_cast<long long>(dlg.logText().size()),
                static_cast<long long>(qobject_cast<LogPane*>(dlg.GetDlgItem(IDC_RX_LOG))->lineCount()));
    close(master);
    close(slave);
    return 0;
}
