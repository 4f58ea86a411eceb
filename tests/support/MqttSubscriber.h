#pragma once
// A subscriber and a publisher that are no part of the bridge: Mosquitto's
// own clients, mosquitto_sub and mosquitto_pub, as processes.

#include <QList>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <functional>

struct MqttLogin {
    int port = 0;
    QString user;
    QString password;

    QStringList Arguments() const;
};

struct MqttMessage {
    QString topic;
    bool retained = false;
    QByteArray payload;
};

class MqttSubscriber {
public:
    // Subscribes to `topic` (wildcards allowed) with MQTT 5.
    MqttSubscriber(const MqttLogin& login, const QString& topic);
    ~MqttSubscriber();

    // Every message received so far, in order.
    const QList<MqttMessage>& messages();
    // Waits up to `timeoutMs`, with the event loop running, for a message
    // from index `from` on that `match` takes; its index, or -1.
    int WaitFor(const std::function<bool(const MqttMessage&)>& match, int timeoutMs, int from = 0);
    // The same for a message on `topic` whose payload holds `text`.
    int WaitFor(const QString& topic, const QByteArray& text, int timeoutMs, int from = 0);

private:
    QProcess m_process;
    QByteArray m_pending;
    QList<MqttMessage> m_messages;
};

struct MqttPublish {
    QString topic;
    QByteArray payload;
    bool retain = false;
    int expirySeconds = 0;  // an MQTT 5 message expiry when not 0
};

// Publishes with mosquitto_pub (QoS 1); true when it says it did.
bool PublishMqtt(const MqttLogin& login, const MqttPublish& message);
