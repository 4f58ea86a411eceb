/*
 * Runs one configured serial line. TryOpen finds the configured port, opens the session and starts
 * polling, and a timer retries while this fails. The session's PollDue drives PollNextBoard, and
 * each decoded status reply goes through OnReply to its board's BoardWatch and out as StatusRead.
 * Loss and return of the link switch the watches and the open flag, which OpenChanged reports once
 * per change. Commands go out through Send; SendFromAfar also takes the board out of the polling
 * round for kRemoteHoldMs, kept in m_remoteUntilMs against m_clock.
 */
#include "bridge/LineBridge.h"

#include "protocol/Protocol.h"
#include "serial/CommError.h"
#include "serial/PortDiscovery.h"
#include "serial/PortName.h"

#include <QDateTime>
#include <QDebug>

#include <optional>

namespace bridge {

namespace {

// Also sets the "every 2 s" in the open warning.
constexpr int kOpenRetryMs = 2000;

// The port the configured name gives, as the console's port field finds it:
// a listed port by its name, device or by-id path (so that a simulator's
// port or a USB adapter is known again when it comes back), else the device
// the name stands for.
std::optional<serial::PortEntry> FindPort(const QString& name)
{
    const QList<serial::PortEntry> ports = serial::DiscoverPorts();
    for (const serial::PortEntry& port : ports) {
        if (port.name == name || port.location == name || port.byIdPath == name)
            return port;
    }
    // No listed port matched exactly, so the name is resolved against the list as the port field
    // would resolve it.
    const auto device = serial::ResolvePortField(name, ports);
    if (!device)
        return std::nullopt;
    // The entry keeps the configured name, with the device it resolved to.
    return serial::PortEntry{name, *device};
}

}  // namespace

LineBridge::LineBridge(const LineConfig& config, QObject* parent)
    : QObject(parent), m_config(config), m_session(m_link), m_remoteUntilMs(config.boards.size(), 0)
{
    m_clock.start();
    for (int board : m_config.boards) {
        // One watch per board, in config order, so Watch can index m_watches by the board's
        // position.
        m_watches.push_back(std::make_unique<BoardWatch>([this, board](BoardState state) {
            emit StateChanged(board, state);
        }));
    }
    m_openRetry.setInterval(kOpenRetryMs);
    connect(&m_openRetry, &QTimer::timeout, this, &LineBridge::TryOpen);
    connect(&m_session, &gripper::Session::PollDue, this, &LineBridge::PollNextBoard);
    connect(&m_session, &gripper::Session::ReplyDecoded, this,
            [this](int address, int, const protocol::DecodedResponse& values) { OnReply(address, values); });
    connect(&m_link, &gripper::Link::Lost, this, &LineBridge::OnLost);
    connect(&m_link, &gripper::Link::Back, this, &LineBridge::OnBack);
    connect(&m_link, &gripper::Link::BytesReceived, this, &LineBridge::BytesReceived);
}

bool LineBridge::Serves(int board) const
{
    return Watch(board) != nullptr;
}

BoardState LineBridge::state(int board) const
{
    const BoardWatch* watch = Watch(board);
    // A board the line does not serve reads as lost.
    return watch ? watch->state() : BoardState::Lost;
}

void LineBridge::Start()
{
    TryOpen();
}

void LineBridge::TryOpen()
{
    const auto port = FindPort(m_config.port);
    QString problem;
    if (!port) {
        problem = QStringLiteral("port %1 names no port").arg(m_config.port);
    } else {
        try {
            m_session.Open(*port);
        } catch (const serial::CommError& error) {
            problem = error.description();
        }
    }
    if (!problem.isEmpty()) {
        // A problem is logged only when it differs from the last one, not at every retry.
        if (problem != m_lastOpenProblem)
            qWarning().noquote() << QStringLiteral("%1: %2; trying again every %3 s")
                                        .arg(Name(), problem)
                                        .arg(kOpenRetryMs / 1000);
        m_lastOpenProblem = problem;
        // The boards read as lost for as long as the port cannot be opened.
        for (auto& watch : m_watches)
            watch->LineLost();
        m_openRetry.start();
        return;
    }
    m_openRetry.stop();
    m_lastOpenProblem.clear();
    qInfo().noquote() << QStringLiteral("%1: open on %2").arg(Name(), m_link.openDevice());
    // Each board gets one tick per period: 200 ms over 4 boards gives 50 ms; 20 ms over 30 boards
    // gives 0, raised to 1.
    const int tickMs = std::max(1, m_config.pollMs / static_cast<int>(m_config.boards.size()));
    m_session.StartPolling(tickMs);
    for (auto& watch : m_watches)
        watch->Start();
    SetOpen(true);
}

void LineBridge::PollNextBoard()
{
    if (m_pollingHeld)
        return;
    // The next board in turn that is not worked from afar; none this tick
    // when all are.
    const std::size_t count = m_config.boards.size();
    std::size_t next = m_nextBoard;
    // Skips boards still held from afar, trying each board at most once: with boards 1,2,3,
    // m_nextBoard 0 and board 1 held, board 2 is chosen.
    for (std::size_t tried = 0; tried < count && m_remoteUntilMs[next] > m_clock.elapsed(); ++tried)
        next = (next + 1) % count;
    // The next tick starts after the board chosen here.
    m_nextBoard = (next + 1) % count;
    // All boards are held: no request this tick.
    if (m_remoteUntilMs[next] > m_clock.elapsed())
        return;
    const int board = m_config.boards[next];
    try {
        m_session.Send(static_cast<std::uint8_t>(board), protocol::CMD_READ_STATUS);
    } catch (const serial::CommError&) {
        // The line reports its loss on its own; the board then goes silent
        // or lost as the case is.
    }
}

void LineBridge::OnReply(int address, const protocol::DecodedResponse& values)
{
    BoardWatch* watch = Watch(address);
    const auto* status = std::get_if<protocol::GripperStatus>(&values);
    // Replies from addresses the line does not serve, and replies that are not a status, are
    // dropped.
    if (!watch || !status)
        return;
    watch->ReplyCame();
    // Stamped with wall-clock time when the reply is handled.
    emit StatusRead(address, QDateTime::currentMSecsSinceEpoch(), *status);
}

void LineBridge::OnLost(const serial::PortProblem& problem, bool awaited)
{
    qWarning().noquote() << QStringLiteral("%1: lost (%2)").arg(Name(), problem.DeviceAndReason());
    for (auto& watch : m_watches)
        watch->LineLost();
    SetOpen(false);
    // An awaited loss keeps the session and resumes through OnBack; otherwise the session is
    // closed and the port is found again by name.
    if (!awaited) {
        // A device that cannot be known again is opened anew by its name.
        m_session.Close();
        m_openRetry.start();
    }
}

void LineBridge::OnBack()
{
    qInfo().noquote() << QStringLiteral("%1: back on %2").arg(Name(), m_link.openDevice());
    // The boards' watches start again on the same session.
    for (auto& watch : m_watches)
        watch->Start();
    SetOpen(true);
}

void LineBridge::SetOpen(bool open)
{
    if (open == m_open)
        return;
    m_open = open;
    emit OpenChanged(open);
}

QString LineBridge::SendFromAfar(int board, std::uint8_t code, const std::vector<int>& values)
{
    // A board the line does not serve gets no hold, and Send then tries it as given.
    for (std::size_t i = 0; i < m_config.boards.size(); ++i) {
        if (m_config.boards[i] == board)
            m_remoteUntilMs[i] = m_clock.elapsed() + kRemoteHoldMs;
    }
    return Send(board, code, values);
}

QString LineBridge::Send(int board, std::uint8_t code, const std::vector<int>& values)
{
    // An empty device name means the link is lost.
    if (m_link.openDevice().isEmpty())
        return QStringLiteral("%1 is lost").arg(Name());
    try {
        m_session.Send(static_cast<std::uint8_t>(board), code, values);
    } catch (const serial::CommError& error) {
        return error.description();
    }
    return {};
}

BoardWatch* LineBridge::Watch(int board) const
{
    // Boards and watches share config order, so the board's index is its watch's index.
    for (std::size_t i = 0; i < m_config.boards.size(); ++i) {
        if (m_config.boards[i] == board)
            return m_watches[i].get();
    }
    return nullptr;
}

QString LineBridge::Name() const
{
    // As "[line1] ttyUSB0", in front of the line's log messages.
    return QStringLiteral("[%1] %2").arg(m_config.section, m_config.port);
}

}  // namespace bridge
