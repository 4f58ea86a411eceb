/*
 * Connects the station's serial lines to the MQTT broker. The constructor makes one LineBridge per
 * configured line and wires its signals to publications: status samples go unretained at QoS 0,
 * board and line states go retained at QoS 1, raw received bytes go unretained, and grip-test
 * records go retained. Each time the broker connects, OnConnected publishes every retained state
 * again and renews the subscriptions. OnMessage sends a line's transmit topic to OnLineFrame and
 * puts board commands through their checks, then to LineBridge::Send or a grip test. A command for
 * a board of this station always gets a result on that board's result topic; a frame gets an
 * answer only when it is refused.
 */
#include "bridge/StationBridge.h"

#include "bridge/BridgeMessages.h"
#include "bridge/CommandRequest.h"
#include "mqtt/LineFrame.h"
#include "mqtt/LineState.h"
#include "protocol/Protocol.h"

#include <QDateTime>
#include <QDebug>

namespace bridge {

namespace {

// The payloads of the retained station-state topic; kOffline is also the connection's will, which
// the broker publishes itself when the bridge drops away without Stop.
const QByteArray kOnline = QByteArrayLiteral("online");
const QByteArray kOffline = QByteArrayLiteral("offline");

}  // namespace

// The client id is built from the station name, so bridges of differently named stations can share
// one broker.
StationBridge::StationBridge(const BridgeConfig& config, QObject* parent)
    : QObject(parent),
      m_config(config),
      m_topics(config.station.name),
      m_mqtt(config.broker, QStringLiteral("varnex-bridge-") + config.station.name,
             mqtt::Will{m_topics.stationState(), kOffline}),
      m_tests(config.station.name)
{
    for (const LineConfig& lineConfig : m_config.lines) {
        // The lambdas below capture raw pointers; these stay valid because the unique_ptr moves
        // into m_lines without the LineBridge moving.
        auto line = std::make_unique<LineBridge>(lineConfig);
        connect(line.get(), &LineBridge::StatusRead, this,
                [this](int board, qint64 ms, const protocol::GripperStatus& status) {
                    // QoS 0 and not retained: a sample is outdated once the next one comes, so a
                    // lost one is not worth resending.
                    m_mqtt.Publish(m_topics.status(board), StatusJson(ms, status), 0, false);
                });
        connect(line.get(), &LineBridge::StateChanged, this, [this](int board, BoardState state) {
            // Retained, so a subscriber that joins later gets each board's last state at once.
            m_mqtt.Publish(m_topics.boardState(board), BoardStateName(state), 1, true);
        });
        LineBridge* bridged = line.get();
        // Captures `bridged` rather than `line`, because `line` is emptied by the move into
        // m_lines below.
        connect(bridged, &LineBridge::OpenChanged, this, [this, bridged] { PublishLineState(*bridged); });
        connect(bridged, &LineBridge::BytesReceived, this, [this, bridged](const QByteArray& bytes) {
            m_mqtt.Publish(m_topics.lineRx(bridged->config().number), bytes, 0, false);
        });
        m_lines.push_back(std::move(line));
    }
    // Retained, so each board's last test record stays readable; OnConnected publishes
    // m_tests.records() again after a reconnection.
    connect(&m_tests, &GripTests::RecordReady, this, [this](int board, const QByteArray& record) {
        m_mqtt.Publish(m_topics.test(board), record, 1, true);
    });
    connect(&m_mqtt, &mqtt::MqttClient::Connected, this, &StationBridge::OnConnected);
    connect(&m_mqtt, &mqtt::MqttClient::MessageArrived, this, &StationBridge::OnMessage);
}

// The lines start before the broker, so polling runs whether or not the broker is reachable;
// retained states go out in OnConnected once it answers.
void StationBridge::Start()
{
    for (auto& line : m_lines)
        line->Start();
    m_mqtt.Start();
}

void StationBridge::Stop()
{
    // Tests end first, while the client is still up; offline is then published explicitly, since
    // the will goes out only when a connection drops without this clean leave.
    m_tests.Shutdown(QStringLiteral("the bridge was stopped"));
    m_mqtt.Publish(m_topics.stationState(), kOffline, 1, true);
    m_mqtt.Stop();
}

void StationBridge::OnConnected()
{
    // Runs on every connection, reconnections included; publishing online replaces the offline
    // that the will may have left retained.
    m_mqtt.Publish(m_topics.stationState(), kOnline, 1, true);
    for (const auto& line : m_lines) {
        for (int board : line->config().boards)
            m_mqtt.Publish(m_topics.boardState(board), BoardStateName(line->state(board)), 1, true);
        PublishLineState(*line);
    }
    for (const auto& [board, record] : m_tests.records())
        m_mqtt.Publish(m_topics.test(board), record, 1, true);
    // Renewed on each connection, because the connection starts clean and the broker keeps no
    // subscriptions for the bridge.
    m_mqtt.Subscribe(m_topics.anyCommand(), 0);
    m_mqtt.Subscribe(m_topics.anyLineTx(), 0);
}

void StationBridge::PublishLineState(const LineBridge& line)
{
    // One retained record per line that joins the line's open flag, whether the station takes
    // commands, and its boards.
    const mqtt::LineState state{line.open(), m_config.station.commands, line.config().boards};
    m_mqtt.Publish(m_topics.lineState(line.config().number), mqtt::LineStateJson(state), 1, true);
}

void StationBridge::OnMessage(const QString& topic, const QByteArray& payload, bool retained)
{
    // Transmit topics are matched first; a topic that TxLine accepts never reaches command
    // handling.
    if (const auto number = m_topics.TxLine(topic))
        return OnLineFrame(*number, payload, retained);
    const auto board = m_topics.CommandBoard(topic);
    LineBridge* line = board ? LineOf(*board) : nullptr;
    if (!line)
        return;  // no board of this station: nobody to answer
    // Read before the checks, so that every refusal can carry the request's id, a retained
    // command's too.
    const CommandRequest request = ReadCommandRequest(payload, QDateTime::currentMSecsSinceEpoch());
    // The checks run in a fixed order, and the first failing one answers: a retained command on a
    // station with commands=false gets the retained refusal.
    if (retained)
        return Refuse(*board, request.id, QStringLiteral("a retained command is refused: it is no live command"));
    if (!m_config.station.commands)
        return Refuse(*board, request.id, QStringLiteral("commands are not allowed on this station (commands=false)"));
    if (!request.accepted())
        return Refuse(*board, request.id, request.error);
    // A request with a plan starts a grip test on that board; any other request is sent as code
    // and values. An empty string means the test or send was accepted.
    const QString error = request.plan ? m_tests.Start(*line, *board, *request.plan)
                                       : line->Send(*board, request.code, request.values);
    if (!error.isEmpty())
        return Refuse(*board, request.id, error);
    // Success is a result with the request's id and no error, not retained, so a later subscriber
    // never reads an old result.
    m_mqtt.Publish(m_topics.result(*board), ResultJson(request.id, {}), 1, false);
}

// A frame from a remote console or varnexctl goes on the line as the
// bridge's own commands go: checked, at once or never, an emergency stop
// ahead of frames waiting for their gap. While a grip test runs on the line
// only a stop is taken (which ends the test): another frame would cost the
// test its samples or end it from afar. Only refusals are answered: a
// console polling from afar would otherwise get a result five times a
// second.
void StationBridge::OnLineFrame(int number, const QByteArray& frame, bool retained)
{
    LineBridge* line = LineByNumber(number);
    if (!line)
        return;  // no line of this station: nobody to answer
    // Read against the line's own boards, so that a frame addressed to a board of another line
    // fails here with read.error.
    const mqtt::LineFrame read = mqtt::ReadLineFrame(frame, line->config().boards);
    QString error;
    if (retained)
        error = QStringLiteral("a retained frame is refused: it is no live command");
    else if (!m_config.station.commands)
        error = QStringLiteral("commands are not allowed on this station (commands=false)");
    else if (!read.accepted())
        error = read.error;
    else if (const auto tested = m_tests.TestedBoard(*line); tested && read.code != protocol::CMD_ESTOP)
        error = QStringLiteral("line %1 is running a grip test on board %2: only estop is taken").arg(number).arg(*tested);
    else
        error = line->SendFromAfar(read.address, read.code, read.values);
    if (error.isEmpty())
        return;
    qWarning().noquote() << QStringLiteral("line %1: frame refused: %2").arg(number).arg(error);
    // The refusal carries the frame that was refused, so a console can tell which of its frames it
    // answers.
    m_mqtt.Publish(m_topics.lineResult(number), FrameRefusalJson(frame, error), 1, false);
}

// Logs the refusal and publishes it unretained on the board's result topic, with the request's id.
void StationBridge::Refuse(int board, const QJsonValue& id, const QString& error)
{
    qWarning().noquote() << QStringLiteral("board %1: command refused: %2").arg(board).arg(error);
    m_mqtt.Publish(m_topics.result(board), ResultJson(id, error), 1, false);
}

// Linear search; if two lines were configured with the same number, the first one wins.
LineBridge* StationBridge::LineByNumber(int number) const
{
    for (const auto& line : m_lines) {
        if (line->config().number == number)
            return line.get();
    }
    return nullptr;
}

// The first configured line whose Serves accepts the board gets the command.
LineBridge* StationBridge::LineOf(int board) const
{
    for (const auto& line : m_lines) {
        if (line->Serves(board))
            return line.get();
    }
    return nullptr;
}

}  // namespace bridge
