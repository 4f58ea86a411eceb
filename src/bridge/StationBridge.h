#pragma once
// A station on the broker: its lines' boards published under
// varnex/<station>/…, commands to them taken from the broker.
//
// Safety: commands are refused unless the station's file allows them; a
// command is read and checked as CommandRequest says and handled the moment
// it arrives, so it is sent at once or refused, never kept for later (a
// retained one is refused as no live command); the connection starts clean,
// so the broker keeps nothing for the bridge while it is away. Each command
// gets its result. Publishing stops while the broker is away; the lines go
// on polling, and the retained states are published again on reconnecting.
//
// Each line is also open to consoles and varnexctl from afar: its received
// bytes go out as they come, and command frames for its boards are taken
// and checked as the commands are.

#include "bridge/BoardWatch.h"
#include "bridge/BridgeConfig.h"
#include "bridge/GripTests.h"
#include "bridge/LineBridge.h"
#include "mqtt/MqttClient.h"
#include "mqtt/Topics.h"

#include <QJsonValue>
#include <QObject>

#include <memory>
#include <vector>

namespace bridge {

class StationBridge final : public QObject {
    Q_OBJECT

public:
    // Throws mqtt::ConfigError when the broker settings cannot be used.
    explicit StationBridge(const BridgeConfig& config, QObject* parent = nullptr);

    void Start();
    // Publishes the station offline and leaves the broker.
    void Stop();

private:
    void OnConnected();
    void OnMessage(const QString& topic, const QByteArray& payload, bool retained);
    void OnLineFrame(int number, const QByteArray& frame, bool retained);
    void Refuse(int board, const QJsonValue& id, const QString& error);
    void PublishLineState(const LineBridge& line);
    LineBridge* LineOf(int board) const;
    LineBridge* LineByNumber(int number) const;

    BridgeConfig m_config;
    mqtt::Topics m_topics;
    mqtt::MqttClient m_mqtt;
    std::vector<std::unique_ptr<LineBridge>> m_lines;
    GripTests m_tests;  // after the lines: a test ends before its line goes
};

}  // namespace bridge
