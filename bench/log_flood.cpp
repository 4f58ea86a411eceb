// Floods the running console through a pseudo-terminal and reports how fast
// it takes the bytes in and shows them, what it costs, the longest time the
// event loop was kept from running, and how long a press of 急停 (every
// 50 ms during the flood) takes to reach the line. After the flood it types one
// key into the log pane, lets the next reply bring the log back, presses 清空
// and reports the memory at each step.
//
//   varnex-bench-log-flood --bytes 10000000 --log hex
//   varnex-bench-log-flood --bytes 2097152 --log text --pattern blanks
//
// The flood is status replies, or blanks followed by one reply. The last
// reply carries a distinct opening value; the flood ends when the console
// shows it and the log holds every byte. The trend is attached as the
// application attaches it; `--trend-window open` has its window open during
// the flood (bench/trend_flood_ratio.sh compares the two).

#include "console/ControlIds.h"
#include "protocol/FrameCodec.h"
#include "console/LogPane.h"
#include "protocol/Protocol.h"
#include "sim/port/RawPty.h"
#include "app/ConsoleAttachments.h"
#include "link/SerialLink.h"
#include "session/Session.h"
#include "trend/TrendWindow.h"
#include "console/VarnexDlg.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QCommandLineParser>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <mutex>
#include <poll.h>
#include <sys/resource.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

constexpr int kLastOpening = 12345;
constexpr std::size_t kSlice = 256 * 1024;

class SilentPresenter final : public ui::MessagePresenter {
public:
    void Show(QWidget*, const ui::BoxRequest& request) override
    {
        std::fprintf(stderr, "box: %s\n", qPrintable(request.text));
    }
};

std::vector<std::uint8_t> StatusReply(int opening, int strain, int threshold)
{
    return protocol::EncodeFrame(protocol::kResponseHeader, 1, protocol::CMD_READ_STATUS,
                                 {opening, strain, threshold});
}

std::vector<std::uint8_t> Flood(std::size_t bytes, bool blanks)
{
    std::vector<std::uint8_t> stream;
    stream.reserve(bytes + 12);
    if (blanks) {
        stream.assign(bytes, 0x20);
    } else {
        for (int n = 0; stream.size() + 24 <= bytes; ++n) {
            const auto frame = StatusReply(n % 1000, (n * 7) % 4096, 3000);
            stream.insert(stream.end(), frame.begin(), frame.end());
        }
    }
    const auto last = StatusReply(kLastOpening, 0, 0);
    stream.insert(stream.end(), last.begin(), last.end());
    return stream;
}

double CpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

double PeakRssMiB()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024.0;
}

double RssMiB()
{
    std::ifstream statm("/proc/self/statm");
    long pages = 0;
    long resident = 0;
    statm >> pages >> resident;
    return resident * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

void Click(console::CMainDlg& dlg, int id)
{
    qobject_cast<QAbstractButton*>(dlg.GetDlgItem(id))->click();
}

// Runs the event loop until `done` holds.
template <typename Condition>
void RunUntil(Condition done)
{
    while (!done())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

// Lets the event loop run for `ms`, so that paced work gets done.
void RunFor(int ms)
{
    QElapsedTimer clock;
    clock.start();
    RunUntil([&] { return clock.elapsed() >= ms; });
}

// Reads what the console sends and notes when each copy of `frame` has
// gone out.
class LineWatcher {
public:
    LineWatcher(int master, std::vector<std::uint8_t> frame, const QElapsedTimer& clock)
        : m_thread([this, master, frame = std::move(frame), &clock] {
              std::vector<std::uint8_t> seen;
              std::size_t searchFrom = 0;
              while (!m_stop) {
                  pollfd fd{master, POLLIN, 0};
                  if (poll(&fd, 1, 20) <= 0)
                      continue;
                  std::uint8_t buffer[256];
                  const ssize_t n = read(master, buffer, sizeof buffer);
                  if (n <= 0)
                      continue;
                  seen.insert(seen.end(), buffer, buffer + n);
                  for (auto at = std::search(seen.begin() + searchFrom, seen.end(), frame.begin(), frame.end());
                       at != seen.end(); at = std::search(at + 1, seen.end(), frame.begin(), frame.end())) {
                      searchFrom = std::size_t(at - seen.begin()) + frame.size();
                      const std::lock_guard<std::mutex> lock(m_mutex);
                      m_seenNs.push_back(clock.nsecsElapsed());
                  }
              }
          })
    {
    }
    ~LineWatcher()
    {
        m_stop = true;
        m_thread.join();
    }
    std::vector<qint64> seenNs() const
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        return m_seenNs;
    }

private:
    std::atomic<bool> m_stop{false};
    mutable std::mutex m_mutex;
    std::vector<qint64> m_seenNs;
    std::thread m_thread;
};

}  // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    parser.addOption({"bytes", "Bytes to send.", "count", "1000000"});
    parser.addOption({"log", "Log display: hex, text or off.", "hex|text|off", "hex"});
    parser.addOption({"pattern", "Status replies, or blanks ended by one reply.", "replies|blanks", "replies"});
    parser.addOption({"trend-window", "The trend window during the flood.", "closed|open", "closed"});
    parser.process(app);
    const std::size_t bytes = parser.value("bytes").toULongLong();
    const QString logForm = parser.value("log");
    const bool blanks = parser.value("pattern") == QLatin1String("blanks");

    const simport::RawPty pty = simport::OpenRawPty();
    const int master = pty.master;
    const int slave = pty.slave;

    SilentPresenter presenter;
    gripper::SerialLink link;
    gripper::Session session(link);
    console::CMainDlg dlg(session, nullptr, &presenter);
    app::ConsoleAttachments attachments(session, dlg, &presenter);
    trend::TrendAttachment& trend = attachments.trend();
    dlg.show();
    const bool trendWindowOpen = parser.value("trend-window") == QLatin1String("open");
    if (trendWindowOpen) {
        trend.OpenTrendWindow();
        if (!QTest::qWaitForWindowExposed(trend.window()))
            return 1;
    }
    dlg.SetDlgItemText(console::IDC_PORT, QString::fromStdString(pty.slavePath));
    Click(dlg, console::IDC_OPEN_PORT);
    Click(dlg, console::IDC_READ_OPENING);  // replies from board 1 are taken from now on
    if (logForm != QLatin1String("off"))
        Click(dlg, console::IDC_DISPLAY);
    qobject_cast<QCheckBox*>(dlg.GetDlgItem(console::IDC_HEX_DISPLAY))->setChecked(logForm == QLatin1String("hex"));
    app.processEvents();
    char command[6];  // the read-opening frame, not wanted here
    if (read(master, command, sizeof command) != sizeof command)
        return 1;

    const double startRss = RssMiB();
    const std::vector<std::uint8_t> stream = Flood(bytes, blanks);
    const qsizetype expectedHexLog = 3 * qsizetype(stream.size());
    auto* pane = qobject_cast<console::LogPane*>(dlg.GetDlgItem(console::IDC_RX_LOG));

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
    // The writer notes when each slice of the flood has been taken (the pty
    // holds only a few KiB); the presser presses 急停 every 50 ms meanwhile.
    std::vector<qint64> sliceDoneNs;
    std::vector<qint64> estopPressedNs;
    std::atomic<bool> allWritten{false};
    LineWatcher estopWatcher(master, protocol::EncodeFrame(protocol::kCommandHeader, 1, protocol::CMD_ESTOP, {}),
                             clock);
    std::thread presser([&] {
        QAbstractButton* estop = qobject_cast<QAbstractButton*>(dlg.GetDlgItem(console::IDC_ESTOP));
        while (!allWritten) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            estopPressedNs.push_back(clock.nsecsElapsed());
            QMetaObject::invokeMethod(estop, "click", Qt::QueuedConnection);
        }
    });
    std::thread writer([&] {
        std::size_t done = 0;
        while (done < stream.size()) {
            const std::size_t sliceEnd = std::min(stream.size(), (done / kSlice + 1) * kSlice);
            const ssize_t n = write(master, stream.data() + done, sliceEnd - done);
            if (n <= 0)
                continue;
            done += std::size_t(n);
            if (done % kSlice == 0)
                sliceDoneNs.push_back(clock.nsecsElapsed());
        }
        allWritten = true;
    });

    // Done when the last reply's value is on the screen (read from the field
    // itself: reading through the dialog would hurry the field updates).
    auto* opening = qobject_cast<QLineEdit*>(dlg.GetDlgItem(console::IDC_OPENING));
    RunUntil([&] {
        return opening->text() == QString::number(kLastOpening)
               && (logForm != QLatin1String("hex") || dlg.logText().size() == expectedHexLog)
               && allWritten;
    });
    // Shown: the pane lays out and paints the whole log's end state.
    pane->repaint();
    const double seconds = clock.nsecsElapsed() / 1e9;
    const double cpu = CpuSeconds() - cpuBefore;
    ticker.stop();
    writer.join();
    presser.join();
    RunUntil([&] { return estopWatcher.seenNs().size() == estopPressedNs.size(); });

    double firstSlice = 0;
    double lastSlice = 0;
    double worstSlice = 0;
    for (std::size_t i = 0; i < sliceDoneNs.size(); ++i) {
        const double slice = (sliceDoneNs[i] - (i ? sliceDoneNs[i - 1] : 0)) / 1e9;
        if (i == 0)
            firstSlice = slice;
        lastSlice = slice;
        worstSlice = std::max(worstSlice, slice);
    }
    // From each press of 急停 to its frame on the line.
    const std::vector<qint64> estopSeenNs = estopWatcher.seenNs();
    double estopWorst = 0;
    double estopSum = 0;
    for (std::size_t i = 0; i < estopPressedNs.size(); ++i) {
        const double ms = (estopSeenNs[i] - estopPressedNs[i]) / 1e6;
        estopWorst = std::max(estopWorst, ms);
        estopSum += ms;
    }
    const double estopMean = estopPressedNs.empty() ? 0 : estopSum / double(estopPressedNs.size());
    const qsizetype logChars = dlg.logText().size();
    const qsizetype logLines = pane->lineCount();
    const double peakRss = PeakRssMiB();
    const double endRss = RssMiB();

    // One key typed into the pane, then the next reply brings the log back.
    pane->setFocus();
    const double cpuBeforeKey = CpuSeconds();
    QKeyEvent key(QEvent::KeyPress, Qt::Key_X, Qt::NoModifier, QStringLiteral("x"));
    QApplication::sendEvent(pane, &key);
    const double keyCpu = CpuSeconds() - cpuBeforeKey;
    const double keyRss = RssMiB();
    const double cpuBeforeRefresh = CpuSeconds();
    const auto reply = StatusReply(1, 1, 1);
    if (write(master, reply.data(), reply.size()) != ssize_t(reply.size()))
        return 1;
    RunUntil([&] { return logForm == QLatin1String("off") || !pane->isEdited(); });
    pane->lineCount();  // laid out
    const double refreshCpu = CpuSeconds() - cpuBeforeRefresh;

    Click(dlg, console::IDC_CLEAR);
    RunFor(100);
    const double clearedRss = RssMiB();

    std::printf("trend_window=%s bytes=%zu pattern=%s log=%s seconds=%.3f rate_MBps=%.2f cpu_s=%.3f longest_stall_ms=%.1f "
                "slice256k_first_s=%.3f slice256k_last_s=%.3f slice256k_worst_s=%.3f estop_mean_ms=%.1f estop_worst_ms=%.1f "
                "log_chars=%lld log_lines=%lld start_rss_MiB=%.1f peak_rss_MiB=%.1f end_rss_MiB=%.1f key_cpu_ms=%.1f "
                "key_rss_MiB=%.1f refresh_after_key_cpu_ms=%.1f cleared_rss_MiB=%.1f\n",
                trendWindowOpen ? "open" : "closed", stream.size(), blanks ? "blanks" : "replies", qPrintable(logForm), seconds,
                stream.size() / seconds / 1e6, cpu, longestStall / 1e6, firstSlice, lastSlice, worstSlice,
                estopMean, estopWorst, static_cast<long long>(logChars), static_cast<long long>(logLines), startRss, peakRss, endRss, keyCpu * 1e3, keyRss,
                refreshCpu * 1e3, clearedRss);
    close(master);
    close(slave);
    return 0;
}
