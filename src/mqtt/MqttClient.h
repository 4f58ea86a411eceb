#pragma once
// The bridge's connection to the MQTT broker, with libmosquitto driven from
// this thread's event loop: socket notifiers read and write, a timer keeps
// the connection alive, and a connection that fails or is lost is tried
// again after 1, 2, 4 and then every 8 seconds, so a broker that comes back
// is joined again within 10 seconds. MQTT 5 with a clean start: the broker
// keeps nothing for the bridge while it is away, and a new connection sends
// nothing that was published on the one before. The last will is published
// by the broker when the connection ends without a goodbye.

#include "mqtt/BrokerConfig.h"

#include <QByteArray>
#include <QObject>
#include <QSet>
#include <QSocketNotifier>
#include <QString>
#include <QTimer>

#include <memory>

struct mosquitto;
struct mosquitto_message;
typedef struct mqtt5__property mosquitto_property;

namespace mqtt {

struct Will {
    QString topic;  // none when empty
    QByteArray payload;  // published retained
};

class MqttClient final : public QObject {
    Q_OBJECT

public:
    // Throws ConfigError when the TLS files cannot be used. An empty
    // `clientId` has the broker make one up.
    MqttClient(const BrokerConfig& broker, const QString& clientId, const Will& will, QObject* parent = nullptr);
    ~MqttClient() override;

    // Starts connecting; Connected follows once the broker has taken us.
    void Start();
    // Sends what waits, says goodbye (no last will) and stops reconnecting.
    void Stop();

    bool connected() const { return m_connected; }
    // The connection's ups and downs go to the log unless turned off here
    // (a client that reports them in words of its own).
    void SetLogging(bool on) { m_logging = on; }

    // False when there is no connection: nothing is kept to be sent later.
    // A message with an expiry (MQTT 5) is dropped by the broker when it
    // cannot be delivered within that many seconds.
    bool Publish(const QString& topic, const QByteArray& payload, int qos, bool retain, int expiryS = 0);
    // True once the broker has answered for every message published with
    // QoS 1 on this connection (taken or refused).
    bool allAcknowledged() const { return m_awaitingAck.isEmpty(); }
    // A connection ended with messages not answered for (they are not sent
    // again); true until taken back with ForgetLostAnswers.
    bool answersLost() const { return m_answersLost; }
    void ForgetLostAnswers() { m_answersLost = false; }
    // Reads and writes until the broker has answered for every message
    // published with QoS 1, at most `timeoutMs`, or the connection is lost.
    void WaitForAcknowledgements(int timeoutMs);

    // A message published retained keeps that flag as it is delivered, also
    // while the subscription stands (MQTT 5's retain as published).
    void Subscribe(const QString& pattern, int qos);

signals:
    void Connected();
    void Disconnected();
    // A try to connect failed (the broker not reached, or it refused us);
    // the next try follows by itself.
    void ConnectFailed(const QString& reason);
    // The broker refused a message published with QoS 1 (MQTT 5: its ACL
    // denied it, say): `reason` in the broker's words.
    void PublishRefused(const QString& reason);
    // A message on a subscribed topic; `retained` when it was published
    // retained, now or before the subscription.
    void MessageArrived(const QString& topic, const QByteArray& payload, bool retained);

private:
    static void OnConnect(mosquitto*, void* self, int rc, int flags, const mosquitto_property*);
    static void OnDisconnect(mosquitto*, void* self, int rc, const mosquitto_property*);
    static void OnMessage(mosquitto*, void* self, const mosquitto_message* message, const mosquitto_property*);
    static void OnPublish(mosquitto*, void* self, int mid, int reasonCode, const mosquitto_property*);

    // Sets the handle up: protocol, callbacks, login, TLS, last will.
    // Throws ConfigError when the TLS files cannot be used.
    void Configure();
    void Connect();
    void WatchSocket();
    void DropSocket();
    void ScheduleReconnect();
    void UpdateWriteWatch();
    void OnReadable();
    void OnWritable();
    // "broker host:port <what>", as every report of the connection begins.
    QString AboutBroker(const QString& what) const;
    void Log(QtMsgType type, const QString& text) const;
    template <typename Report>
    void Later(Report report);

    BrokerConfig m_broker;
    QString m_clientId;
    Will m_will;
    bool m_triedBefore = false;  // a connection was tried: the next starts from nothing
    bool m_answersLost = false;
    mosquitto* m_mosq = nullptr;
    std::unique_ptr<QSocketNotifier> m_readNotifier;
    std::unique_ptr<QSocketNotifier> m_writeNotifier;
    QTimer m_keepAlive;
    QTimer m_reconnect;
    int m_failures = 0;  // connections failed in a row, for the backoff
    bool m_connected = false;
    bool m_stopping = false;
    bool m_logging = true;
    QString m_refusal;  // why the broker refused the connection being made
    QSet<int> m_awaitingAck;  // the message ids published with QoS 1 and not yet answered for
};

}  // namespace mqtt
