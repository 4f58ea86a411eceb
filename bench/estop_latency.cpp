// Time from a press of F12 or of the mouse on 急停 to the emergency-stop
// frame on the line, for the console under load and, side by side, for the
// floor: a bare Qt window that writes the same frame on F12 and on its
// button's press (varnex-bench-estop-floor). Each runs on an X display of
// its own (started by bench/estop_latency.sh), on a pseudo-terminal whose
// far side this program holds; presses are injected with XTest and the
// frame is timed where it comes out of the pseudo-terminal.
//
//   varnex-bench-estop-latency --console-display :72 --floor-display :73 --load polls
//
// Loads on the console's line, the board played here:
//   polls    the console polls status every 200 ms; each poll is answered
//   replies  status replies paced at --rate bytes a second (default 11520,
//            the most 115200 baud carries), polls answered among them
//   flood    status replies as fast as the pseudo-terminal takes them
// The console has the hex log shown and the trend window open.
//
// The four kinds of press (F12 and click, console and floor) take turns in
// a shuffled order, each after a random pause, so that presses fall at any
// point of the console's periodic work. A click holds the button --hold-ms
// and is timed from the press; for the console the time from the release is
// printed too. One line per kind and load, then whether the console is
// within 1.5 times the floor's 95th percentile.

#include "protocol/FrameCodec.h"
#include "protocol/Protocol.h"
#include "sim/port/RawPty.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <fcntl.h>
#include <fstream>
#include <memory>
#include <mutex>
#include <poll.h>
#include <random>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

qint64 NowNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch()).count();
}

const std::vector<std::uint8_t> kEStop = protocol::EncodeFrame(protocol::kCommandHeader, 1, protocol::CMD_ESTOP, {});
const std::vector<std::uint8_t> kPoll =
    protocol::EncodeFrame(protocol::kCommandHeader, 1, protocol::CMD_READ_STATUS, {});

std::vector<std::uint8_t> StatusReply(int n)
{
    return protocol::EncodeFrame(protocol::kResponseHeader, 1, protocol::CMD_READ_STATUS,
                                 {n % 1000, (n * 7) % 4096, 3000});
}

// Reads what a window sends on its line: notes when each stop frame
// arrives, and counts the status polls among the bytes.
class LineReader {
public:
    explicit LineReader(int master) : m_master(master), m_thread([this] { Run(); }) {}
    ~LineReader()
    {
        m_stop = true;
        m_thread.join();
    }

    std::size_t stopsSeen()
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        return m_stopsNs.size();
    }
    // When stop number `index` (from 0) came, or -1 when it did not come
    // within `timeout`.
    qint64 WaitForStop(std::size_t index, std::chrono::milliseconds timeout)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        if (!m_seen.wait_for(lock, timeout, [&] { return m_stopsNs.size() > index; }))
            return -1;
        return m_stopsNs[index];
    }
    // Polls seen and not yet taken.
    int TakePolls() { return m_polls.exchange(0); }

private:
    void Run()
    {
        std::vector<std::uint8_t> seen;
        while (!m_stop) {
            pollfd fd{m_master, POLLIN, 0};
            if (poll(&fd, 1, 20) <= 0)
                continue;
            std::uint8_t buffer[4096];
            const ssize_t n = read(m_master, buffer, sizeof buffer);
            const qint64 now = NowNs();
            if (n <= 0)
                continue;
            seen.insert(seen.end(), buffer, buffer + n);
            std::size_t consumed = 0;
            for (std::size_t at = 0; at + kEStop.size() <= seen.size();) {
                if (std::equal(kEStop.begin(), kEStop.end(), seen.begin() + static_cast<std::ptrdiff_t>(at))) {
                    const std::lock_guard<std::mutex> lock(m_mutex);
                    m_stopsNs.push_back(now);
                    m_seen.notify_all();
                    at += kEStop.size();
                    consumed = at;
                } else if (std::equal(kPoll.begin(), kPoll.end(), seen.begin() + static_cast<std::ptrdiff_t>(at))) {
                    ++m_polls;
                    at += kPoll.size();
                    consumed = at;
                } else {
                    ++at;
                    consumed = at;
                }
            }
            seen.erase(seen.begin(), seen.begin() + static_cast<std::ptrdiff_t>(consumed));
        }
    }

    int m_master;
    std::atomic<bool> m_stop{false};
    std::atomic<int> m_polls{0};
    std::mutex m_mutex;
    std::condition_variable m_seen;
    std::vector<qint64> m_stopsNs;
    std::thread m_thread;
};

// Plays the board on the console's line: answers polls, and sends status
// replies at a paced rate or as fast as the line takes them.
class BoardLoad {
public:
    enum class Kind { Polls, Replies, Flood };

    BoardLoad(int master, Kind kind, double bytesPerSecond, LineReader& reader)
        : m_master(master), m_kind(kind), m_rate(bytesPerSecond), m_reader(reader)
    {
        // A write takes what the pty has room for and returns, so that a
        // console that no longer reads cannot keep the load from stopping.
        fcntl(m_master, F_SETFL, fcntl(m_master, F_GETFL) | O_NONBLOCK);
        m_thread = std::thread([this] { Run(); });
    }
    ~BoardLoad()
    {
        m_stop = true;
        m_thread.join();
    }
    std::size_t bytesSent() const { return m_sent; }

private:
    void Write(const std::vector<std::uint8_t>& bytes)
    {
        std::size_t done = 0;
        while (done < bytes.size() && !m_stop) {
            pollfd fd{m_master, POLLOUT, 0};
            if (poll(&fd, 1, 20) <= 0)
                continue;
            const ssize_t n = write(m_master, bytes.data() + done, bytes.size() - done);
            if (n > 0)
                done += static_cast<std::size_t>(n);
        }
        m_sent += done;
    }

    void Run()
    {
        std::vector<std::uint8_t> chunk;
        int replies = 0;
        const auto append = [&](int count) {
            for (int i = 0; i < count; ++i) {
                const auto reply = StatusReply(replies++);
                chunk.insert(chunk.end(), reply.begin(), reply.end());
            }
        };
        const std::size_t replySize = StatusReply(0).size();
        const auto start = Clock::now();
        std::size_t paced = 0;  // bytes of paced replies sent
        for (auto tick = start; !m_stop;) {
            chunk.clear();
            if (m_kind == Kind::Flood) {
                append(4096);
            } else {
                append(m_reader.TakePolls());
                if (m_kind == Kind::Replies) {
                    const double due = m_rate * std::chrono::duration<double>(Clock::now() - start).count();
                    const auto count = static_cast<int>((due - static_cast<double>(paced)) / static_cast<double>(replySize));
                    append(std::max(0, count));
                    paced += static_cast<std::size_t>(std::max(0, count)) * replySize;
                }
                tick += std::chrono::milliseconds(1);
                std::this_thread::sleep_until(tick);
            }
            Write(chunk);
        }
    }

    int m_master;
    Kind m_kind;
    double m_rate;
    LineReader& m_reader;
    std::atomic<bool> m_stop{false};
    std::atomic<std::size_t> m_sent{0};
    std::thread m_thread;
};

// A window under test: its process, its X display and where to press.
struct Target {
    const char* name;
    QProcess process;
    Display* display = nullptr;
    Window window = 0;
    int buttonX = 0;
    int buttonY = 0;
    simport::RawPty pty;
    std::unique_ptr<LineReader> reader;
    std::size_t stopsAsked = 0;
};

bool Start(Target& target, const QString& program, const QStringList& arguments, const QString& display)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DISPLAY"), display);
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    target.process.setProcessEnvironment(environment);
    target.process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    target.process.start(program, arguments);
    QByteArray line;
    while (!line.contains('\n')) {
        if (!target.process.waitForReadyRead(20000)) {
            std::fprintf(stderr, "%s did not get ready\n", target.name);
            return false;
        }
        line += target.process.readAll();
    }
    const QRegularExpressionMatch ready =
        QRegularExpression(QStringLiteral("ready window=(\\d+) button_x=(-?\\d+) button_y=(-?\\d+)"))
            .match(QString::fromLatin1(line));
    if (!ready.hasMatch())
        return false;
    target.window = static_cast<Window>(ready.captured(1).toULongLong());
    target.buttonX = ready.captured(2).toInt();
    target.buttonY = ready.captured(3).toInt();
    target.display = XOpenDisplay(display.toLatin1().constData());
    if (!target.display) {
        std::fprintf(stderr, "cannot open display %s\n", qPrintable(display));
        return false;
    }
    int event = 0;
    int error = 0;
    int major = 0;
    int minor = 0;
    if (!XTestQueryExtension(target.display, &event, &error, &major, &minor)) {
        std::fprintf(stderr, "no XTest on %s\n", qPrintable(display));
        return false;
    }
    XSetInputFocus(target.display, target.window, RevertToPointerRoot, CurrentTime);
    XTestFakeMotionEvent(target.display, DefaultScreen(target.display), target.buttonX, target.buttonY, CurrentTime);
    XSync(target.display, False);
    return true;
}

double CpuSeconds(qint64 pid)
{
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string field;
    double ticks = 0;
    for (int i = 1; i <= 15 && stat >> field; ++i) {
        if (i == 14 || i == 15)
            ticks += std::stod(field);
    }
    return ticks / static_cast<double>(sysconf(_SC_CLK_TCK));
}

double RssMiB(qint64 pid)
{
    std::ifstream statm("/proc/" + std::to_string(pid) + "/statm");
    long pages = 0;
    long resident = 0;
    statm >> pages >> resident;
    return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

struct Figures {
    double median = 0;
    double p95 = 0;
    double worst = 0;
};

Figures FiguresOf(std::vector<double> ms)
{
    if (ms.empty())
        return {};
    std::sort(ms.begin(), ms.end());
    const auto rank = [&](double q) {
        return ms[std::min(ms.size() - 1, static_cast<std::size_t>(std::ceil(q * static_cast<double>(ms.size()))) - 1)];
    };
    const std::size_t n = ms.size();
    const double median = n % 2 ? ms[n / 2] : (ms[n / 2 - 1] + ms[n / 2]) / 2;
    return {median, rank(0.95), ms.back()};
}

enum Input { kF12, kClick };
const char* const kInputNames[] = {"f12", "click"};

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    parser.addOption({"console-display", "X display of the console.", "display"});
    parser.addOption({"floor-display", "X display of the floor window.", "display"});
    parser.addOption({"load", "polls, replies or flood.", "load", "polls"});
    parser.addOption({"rate", "Bytes a second of paced replies.", "bytes", "11520"});
    parser.addOption({"presses", "Presses of each kind.", "count", "100"});
    parser.addOption({"hold-ms", "How long a click holds the button.", "ms", "20"});
    parser.addOption({"slices-over", "Have the console report events longer than this.", "ms", "0"});
    parser.process(app);
    const QString load = parser.value("load");
    const BoardLoad::Kind kind = load == QLatin1String("flood")     ? BoardLoad::Kind::Flood
                                 : load == QLatin1String("replies") ? BoardLoad::Kind::Replies
                                                                    : BoardLoad::Kind::Polls;
    const int presses = parser.value("presses").toInt();
    const int holdMs = parser.value("hold-ms").toInt();
    const QString here = QFileInfo(QCoreApplication::applicationFilePath()).absolutePath();

    std::array<Target, 2> targets;
    Target& console = targets[0];
    Target& floor = targets[1];
    console.name = "console";
    floor.name = "floor";
    for (Target& target : targets) {
        target.pty = simport::OpenRawPty();
        target.reader = std::make_unique<LineReader>(target.pty.master);
    }
    QStringList consoleArguments{QString::fromStdString(console.pty.slavePath)};
    if (parser.value("slices-over").toDouble() > 0)
        consoleArguments << QStringLiteral("--slices-over") << parser.value("slices-over");
    if (!Start(console, here + QStringLiteral("/varnex-bench-estop-console"), consoleArguments,
               parser.value("console-display"))
        || !Start(floor, here + QStringLiteral("/varnex-bench-estop-floor"),
                  {QString::fromStdString(floor.pty.slavePath)}, parser.value("floor-display")))
        return 1;

    BoardLoad board(console.pty.master, kind, parser.value("rate").toDouble(), *console.reader);
    std::this_thread::sleep_for(std::chrono::seconds(2));  // the load under way

    // Kinds of press, (target, input), in a shuffled order each round.
    std::vector<std::pair<int, Input>> kinds{{0, kF12}, {0, kClick}, {1, kF12}, {1, kClick}};
    std::mt19937 random(20);
    std::uniform_int_distribution<int> pauseMs(40, 90);
    std::array<std::array<std::vector<double>, 2>, 2> fromPress;
    std::vector<double> consoleFromRelease;
    std::array<std::array<int, 2>, 2> lost{};
    const double cpuBefore = CpuSeconds(console.process.processId());
    const std::size_t loadBytesBefore = board.bytesSent();
    const qint64 startNs = NowNs();
    for (int round = 0; round < presses; ++round) {
        std::shuffle(kinds.begin(), kinds.end(), random);
        for (const auto& [which, input] : kinds) {
            Target& target = targets[static_cast<std::size_t>(which)];
            std::this_thread::sleep_for(std::chrono::milliseconds(pauseMs(random)));
            const std::size_t index = target.stopsAsked++;
            qint64 pressedNs = 0;
            qint64 releasedNs = 0;
            if (input == kF12) {
                const KeyCode f12 = XKeysymToKeycode(target.display, XK_F12);
                pressedNs = NowNs();
                XTestFakeKeyEvent(target.display, f12, True, CurrentTime);
                XFlush(target.display);
                std::this_thread::sleep_for(std::chrono::milliseconds(holdMs));
                XTestFakeKeyEvent(target.display, f12, False, CurrentTime);
                XFlush(target.display);
            } else {
                pressedNs = NowNs();
                XTestFakeButtonEvent(target.display, 1, True, CurrentTime);
                XFlush(target.display);
                std::this_thread::sleep_for(std::chrono::milliseconds(holdMs));
                releasedNs = NowNs();
                XTestFakeButtonEvent(target.display, 1, False, CurrentTime);
                XFlush(target.display);
            }
            const qint64 seenNs = target.reader->WaitForStop(index, std::chrono::seconds(3));
            if (seenNs < 0) {
                ++lost[static_cast<std::size_t>(which)][input];
                target.stopsAsked = target.reader->stopsSeen();
                continue;
            }
            fromPress[static_cast<std::size_t>(which)][input].push_back((seenNs - pressedNs) / 1e6);
            if (which == 0 && input == kClick)
                consoleFromRelease.push_back((seenNs - releasedNs) / 1e6);
        }
    }
    const double seconds = (NowNs() - startNs) / 1e9;
    const double consoleCpu = CpuSeconds(console.process.processId()) - cpuBefore;
    const double consoleRss = RssMiB(console.process.processId());
    const std::size_t loadBytes = board.bytesSent() - loadBytesBefore;

    std::printf("load=%s seconds=%.1f line_bytes_per_s=%.0f console_cpu_share=%.2f console_rss_MiB=%.0f\n",
                qPrintable(load), seconds, static_cast<double>(loadBytes) / seconds, consoleCpu / seconds, consoleRss);
    std::array<std::array<Figures, 2>, 2> figures{};
    for (std::size_t which = 0; which < 2; ++which) {
        for (int input : {kF12, kClick}) {
            const Figures f = FiguresOf(fromPress[which][static_cast<std::size_t>(input)]);
            figures[which][static_cast<std::size_t>(input)] = f;
            std::printf("load=%s input=%s window=%s n=%zu lost=%d median_ms=%.2f p95_ms=%.2f worst_ms=%.2f", qPrintable(load),
                        kInputNames[input], targets[which].name, fromPress[which][static_cast<std::size_t>(input)].size(),
                        lost[which][static_cast<std::size_t>(input)], f.median, f.p95, f.worst);
            if (which == 0 && input == kClick) {
                const Figures r = FiguresOf(consoleFromRelease);
                std::printf(" from_release_median_ms=%.2f from_release_p95_ms=%.2f", r.median, r.p95);
            }
            std::printf("\n");
        }
    }
    for (int input : {kF12, kClick}) {
        const double consoleP95 = figures[0][static_cast<std::size_t>(input)].p95;
        const double limit = 1.5 * figures[1][static_cast<std::size_t>(input)].p95;
        const bool noneLost = lost[0][static_cast<std::size_t>(input)] == 0;
        std::printf("goal load=%s input=%s console_p95_ms=%.2f limit_ms=%.2f met=%s\n", qPrintable(load),
                    kInputNames[input], consoleP95, limit, consoleP95 <= limit && noneLost ? "yes" : "no");
    }
    std::fflush(stdout);

    for (Target& target : targets) {
        target.process.terminate();
        if (!target.process.waitForFinished(10000))
            target.process.kill();
        XCloseDisplay(target.display);
    }
    return 0;
}
