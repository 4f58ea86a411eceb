// Many stations on one broker, all on this machine: N simulated lines of
// four boards each, one varnex-bridge per line, one Mosquitto, and one
// subscriber to varnex/#. Reports the time from a bridge reading a status
// reply (its "time", stamped as the reply is decoded, a pseudo-terminal hop
// after the simulator wrote it) to the subscriber receiving it: p50, p95
// and max; the status messages received against those the polling period
// asks for; and the CPU each bridge and the broker used.
//
//   varnex-bench-bridge-scale [--lines 25] [--seconds 30] [--poll-ms 200]

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <mosquitto.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace {

// Each line's simulator and bridge are both given boards 1,2,3,4, so this count must match that
// list for the expected-message figure to hold.
constexpr int kBoardsPerLine = 4;
// The subscriber listens this long before the window opens, so messages from start-up and
// connection are left out of the figures.
constexpr int kWarmUpS = 4;

// This uses the wall clock rather than a steady one, because it is compared with the status "time"
// stamp, which is milliseconds since the epoch.
std::int64_t NowUs()
{
    return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// Binding to port 0 on loopback makes the kernel choose an unused port; getsockname reads the
// choice back, and the socket is closed so the broker can listen there.
int FreeLocalPort()
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address = {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    ::close(fd);
    return ntohs(address.sin_port);
}

// User and system CPU time a process has used, in seconds.
double CpuSeconds(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    // If the process is gone and its stat file cannot be opened, this returns 0.
    if (!stat.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray text = stat.readAll();
    // The command name in parentheses may contain spaces, so the split starts two characters past
    // the last ')', after ") ".
    const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
    // utime and stime are the 14th and 15th fields; the list starts at the 3rd.
    return (fields.value(11).toDouble() + fields.value(12).toDouble()) / double(::sysconf(_SC_CLK_TCK));
}

// "time":"2026-12-16T02:11:12.345Z" as ms since the epoch; -1 when absent.
std::int64_t StatusTimeMs(const std::string& payload)
{
    const std::string key = "\"time\":\"";
    // Only the 24 characters after the key are parsed, the length of a stamp with milliseconds and
    // a trailing Z; anything else that fails to parse gives -1.
    const std::size_t at = payload.find(key);
    if (at == std::string::npos)
        return -1;
    const QDateTime time =
        QDateTime::fromString(QString::fromStdString(payload.substr(at + key.size(), 24)), Qt::ISODateWithMs);
    return time.isValid() ? time.toMSecsSinceEpoch() : -1;
}

// OnMessage fills this on mosquitto's network thread while main sets the window and later reads
// the results, so every field is used under the lock.
struct Tally {
    std::mutex lock;
    std::vector<double> latencyMs;  // of the messages read inside the window
    std::map<std::string, int> perTopic;
    std::int64_t windowStartMs = 0;
    std::int64_t windowEndMs = 0;
    int outOfOrder = 0;
    // A topic not seen yet reads 0 here, so its first message is never counted as out of order.
    std::map<std::string, std::int64_t> lastTime;
};

void OnMessage(mosquitto*, void* data, const mosquitto_message* message)
{
    const std::int64_t receivedUs = NowUs();
    auto* tally = static_cast<Tally*>(data);
    const std::string topic = message->topic;
    // Only topics ending in "/status" are counted; every other message under varnex/# is ignored.
    if (topic.size() < 7 || topic.compare(topic.size() - 7, 7, "/status") != 0)
        return;
    const std::int64_t timeMs =
        StatusTimeMs(std::string(static_cast<const char*>(message->payload), std::size_t(message->payloadlen)));
    std::lock_guard<std::mutex> hold(tally->lock);
    // Until main sets the window, start and end are both 0, so every message is dropped. A missing
    // stamp (-1) also falls below the start.
    if (timeMs < tally->windowStartMs || timeMs >= tally->windowEndMs)
        return;
    // The stamp is whole milliseconds and the receive time is microseconds. For example, a receive
    // at 1000012500 µs with a stamp of 1000010 ms gives 2.5 ms.
    tally->latencyMs.push_back(double(receivedUs - timeMs * 1000) / 1000.0);
    ++tally->perTopic[topic];
    if (tally->lastTime[topic] > timeMs)
        ++tally->outOfOrder;
    tally->lastTime[topic] = timeMs;
}

// The vector is taken by value so sorting leaves the caller's copy alone. The index is floor(p·n)
// clamped to the last element: for n=20, p=0.5 picks index 10, while both 0.95 and 1.0 pick index
// 19.
double Percentile(std::vector<double> values, double p)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, std::size_t(p * double(values.size())))];
}

void Write(const QString& path, const QString& text)
{
    QFile file(path);
    // Truncate replaces any earlier contents of the file.
    file.open(QIODevice::WriteOnly | QIODevice::Truncate);
    file.write(text.toUtf8());
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    int lines = 25;
    int seconds = 30;
    int pollMs = 200;
    const QStringList args = app.arguments();
    // Arguments are read as flag–value pairs. An unknown flag is skipped together with its value,
    // a trailing lone argument is ignored, and a non-numeric value becomes 0.
    for (qsizetype i = 1; i + 1 < args.size(); i += 2) {
        if (args[i] == QLatin1String("--lines"))
            lines = args[i + 1].toInt();
        else if (args[i] == QLatin1String("--seconds"))
            seconds = args[i + 1].toInt();
        else if (args[i] == QLatin1String("--poll-ms"))
            pollMs = args[i + 1].toInt();
    }

    // The directory and everything written into it are removed when this object is destroyed at
    // the end of main.
    QTemporaryDir dir;
    const QString runtime = dir.filePath(QStringLiteral("run"));
    QDir().mkdir(runtime);
    QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // Children inherit this variable. Each simulator creates varnex-ports/<name> under it, and the
    // loop below waits for that file.
    qputenv("XDG_RUNTIME_DIR", runtime.toLocal8Bit());

    const int port = FreeLocalPort();
    Write(dir.filePath(QStringLiteral("mosquitto.conf")),
          QStringLiteral("listener %1 127.0.0.1\nallow_anonymous true\npersistence false\n").arg(port));
    QProcess broker;
    broker.start(QStringLiteral("mosquitto"), {QStringLiteral("-c"), dir.filePath(QStringLiteral("mosquitto.conf"))});
    broker.waitForStarted();
    // This fixed pause gives the broker time to open its listener. If it is not ready, the
    // subscriber's connect below fails and the program exits with 1.
    QThread::msleep(300);

    std::vector<std::unique_ptr<QProcess>> sims;
    std::vector<std::unique_ptr<QProcess>> bridges;
    for (int line = 1; line <= lines; ++line) {
        const QString name = QStringLiteral("BSIM%1").arg(line);
        auto sim = std::make_unique<QProcess>();
        sim->start(QStringLiteral(VARNEX_SIM_PATH),
                   {QStringLiteral("--name"), name, QStringLiteral("--boards"), QStringLiteral("1,2,3,4"),
                    QStringLiteral("--quiet")});
        sim->waitForStarted();
        sims.push_back(std::move(sim));
        // The wait has no limit: it polls every 10 ms until the simulator's port file exists.
        while (!QFileInfo::exists(runtime + QStringLiteral("/varnex-ports/") + name))
            QThread::msleep(10);
        const QString ini = dir.filePath(QStringLiteral("st%1.ini").arg(line));
        // Each bridge gets its own station name st<n>. Its line's port is the simulator's name,
        // the same name whose file was just awaited.
        Write(ini, QStringLiteral("[broker]\nport=%1\n[station]\nname=st%2\n[line1]\nport=%3\nboards=1,2,3,4\npoll_ms=%4\n")
                       .arg(port)
                       .arg(line)
                       .arg(name)
                       .arg(pollMs));
        auto bridge = std::make_unique<QProcess>();
        bridge->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        bridge->start(QStringLiteral(VARNEX_BRIDGE_PATH), {QStringLiteral("--config"), ini});
        bridge->waitForStarted();
        bridges.push_back(std::move(bridge));
    }

    Tally tally;
    mosquitto_lib_init();
    // The Tally is passed as the callback's user data, and the session is clean.
    mosquitto* sub = mosquitto_new("varnex-bench-subscriber", true, &tally);
    mosquitto_message_callback_set(sub, OnMessage);
    if (mosquitto_connect(sub, "127.0.0.1", port, 30) != MOSQ_ERR_SUCCESS) {
        std::fprintf(stderr, "the subscriber could not connect to the broker\n");
        return 1;
    }
    mosquitto_subscribe(sub, nullptr, "varnex/#", 0);
    // From here on, OnMessage runs on mosquitto's own thread.
    mosquitto_loop_start(sub);

    QThread::sleep(kWarmUpS);
    const std::int64_t startMs = NowUs() / 1000;
    {
        std::lock_guard<std::mutex> hold(tally.lock);
        tally.windowStartMs = startMs;
        tally.windowEndMs = startMs + std::int64_t(seconds) * 1000;
    }
    // CPU totals are snapshotted at the window's start. After the sleep, the difference divided by
    // the seconds and times 100 is percent of one core; for example, 0.6 s over 30 s is 2%.
    std::vector<double> bridgeCpu;
    for (auto& bridge : bridges)
        bridgeCpu.push_back(CpuSeconds(bridge->processId()));
    double brokerCpu = CpuSeconds(broker.processId());
    double simCpu = 0;
    for (auto& sim : sims)
        simCpu -= CpuSeconds(sim->processId());
    QThread::sleep(static_cast<unsigned long>(seconds));
    for (std::size_t i = 0; i < bridges.size(); ++i)
        bridgeCpu[i] = (CpuSeconds(bridges[i]->processId()) - bridgeCpu[i]) / seconds * 100;
    brokerCpu = (CpuSeconds(broker.processId()) - brokerCpu) / seconds * 100;
    for (auto& sim : sims)
        simCpu += CpuSeconds(sim->processId());
    // Messages arriving during this second are still filtered by their stamp, so only those
    // stamped inside the window count.
    QThread::sleep(1);  // the window's last messages arrive

    // The subscriber is stopped first so no callback touches the Tally while the processes shut
    // down.
    mosquitto_disconnect(sub);
    mosquitto_loop_stop(sub, false);
    // Bridges receive SIGTERM and are awaited before the simulators are sent SIGINT.
    for (auto& bridge : bridges)
        ::kill(pid_t(bridge->processId()), SIGTERM);
    for (auto& bridge : bridges)
        bridge->waitForFinished();
    for (auto& sim : sims)
        ::kill(pid_t(sim->processId()), SIGINT);
    for (auto& sim : sims)
        sim->waitForFinished();
    broker.kill();
    broker.waitForFinished();

    std::lock_guard<std::mutex> hold(tally.lock);
    // Integer division counts whole polls a board. For example, 25 lines × 4 boards × (30000/200 =
    // 150) gives 15000.
    const long expected = long(lines) * kBoardsPerLine * (long(seconds) * 1000 / pollMs);
    const long received = long(tally.latencyMs.size());
    // Each board publishes its own status topic, so the number of distinct topics counts the
    // boards heard.
    int boardsHeard = int(tally.perTopic.size());
    std::printf("%d lines x %d boards, one status each %d ms a board (%.0f messages/s), %d s measured\n", lines,
                kBoardsPerLine, pollMs, double(lines) * kBoardsPerLine * 1000.0 / pollMs, seconds);
    std::printf("status messages: %ld received of %ld asked for (%ld short, %.3f %%), %d of %d boards heard, %d out of order\n",
                received, expected, std::max(0L, expected - received),
                expected ? 100.0 * double(std::max(0L, expected - received)) / double(expected) : 0.0, boardsHeard,
                lines * kBoardsPerLine, tally.outOfOrder);
    std::printf("latency, bridge read to subscriber (ms, up to 1 ms high from the stamp's whole ms): "
                "p50 %.2f  p95 %.2f  max %.2f\n",
                Percentile(tally.latencyMs, 0.50), Percentile(tally.latencyMs, 0.95),
                Percentile(tally.latencyMs, 1.0));
    // Sorting makes back() the busiest bridge.
    std::sort(bridgeCpu.begin(), bridgeCpu.end());
    double sum = 0;
    for (double cpu : bridgeCpu)
        sum += cpu;
    std::printf("CPU of one core: bridge mean %.2f %%, max %.2f %%; broker %.2f %%; all simulators %.2f %%\n",
                bridgeCpu.empty() ? 0 : sum / double(bridgeCpu.size()), bridgeCpu.empty() ? 0 : bridgeCpu.back(),
                brokerCpu, simCpu / seconds * 100);
    return 0;
}
