#include "bridge/StationBridge.h"

#include "bridge/BridgeMessages.h"
#include "bridge/CommandRequest.h"

#include <QDateTime>
#include <QDebug>

namespace bridge {

namespace {

const QByteArray kOnline = QByteArrayLiteral("online");
const QByteArray kOffline = QByteArrayLiteral("offline");

}  // namespace

StationBridge::StationBridge(const BridgeConfig& config, QObject* parent)
    : QObject(parent),
      m_config(config),
      m_topics(config.station.name),
      m_mqtt(config.broker, QStringLiteral("varnex-bridge-") + config.station.name,
             mqtt::Will{m_topics.stationState(), kOffline})
{
    for (const LineConfig& lineConfig : m_config.lines) {
        auto line = std::make_unique<LineBridge>(lineConfig);
        connect(line.get(), &LineBridge::StatusRead, this,
                [this](int board, qint64 ms, const protocol::GripperStatus& status) {
                    m_mqtt.Publish(m_topics.status(board), StatusJson(ms, status), 0, false);
                });
        connect(line.get(), &LineBridge::StateChanged, this, [this](int board, BoardState state) {
            m_mqtt.Publish(m_topics.boardState(board), BoardStateName(state), 1, true);
        });
        m_lines.push_back(std::move(line));
    }
    connect(&m_mqtt, &mqtt::MqttClient::Connected, this, &StationBridge::OnConnected);
    connect(&m_mqtt, &mqtt::MqttClient::MessageArrived, this, &StationBridge::OnMessage);
}

void StationBridge::Start()
{
    for (auto& line : m_lines)
        line->Start();
    m_mqtt.Start();
}

void StationBridge::Stop()
{
    m_mqtt.Publish(m_topics.stationState(), kOffline, 1, true);
    m_mqtt.Stop();
}

void StationBridge::OnConnected()
{
    m_mqtt.Publish(m_topics.stationState(), kOnline, 1, true);
    for (const auto& line : m_lines) {
        for (int board : line->config().boards)
            m_mqtt.Publish(m_topics.boardState(board), BoardStateName(line->state(board)), 1, true);
    }
    m_mqtt.Subscribe(m_topics.anyCommand(), 0);
}

void StationBridge::OnMessage(const QString& topic, const QByteArray& payload, bool retained)
{
    const auto board = m_topics.CommandBoard(topic);
    LineBridge* line = board ? LineOf(*board) : nullptr;
    if (!line)
        return;  // no board of this station: nobody to answer
    const CommandRequest request = ReadCommandRequest(payload, QDateTime::currentMSecsSinceEpoch());
    if (retained)
        return Refuse(*board, request.id, QStringLiteral("a retained command is refused: it is no live command"));
    if (!m_config.station.commands)
        return Refuse(*board, request.id, QStringLiteral("commands are not allowed on this station (commands=false)"));
    if (!request.accepted())
        return Refuse(*board, request.id, request.error);
    const QString error = line->Send(*board, request.code, request.values);
    if (!error.isEmpty())
        return Refuse(*board, request.id, error);
    m_mqtt.Publish(m_topics.result(*board), ResultJson(request.id, {}), 1, false);
}

void StationBridge::Refuse(int board, const QJsonValue& id, const QString& error)
{
    qWarning().noquote() << QStringLiteral("board %1: command refused: %2").arg(board).arg(error);
    m_mqtt.Publish(m_topics.result(board), ResultJson(id, error), 1, false);
}

LineBridge* StationBridge::LineOf(int board) const
{
    for (const auto& line : m_lines) {
        if (line->Serves(board))
            return line.get();
    }
    return nullptr;
}

}  // namespace bridge
