/*
 * Wraps a libmosquitto client in a QObject driven by the Qt event loop. Socket notifiers call
 * libmosquitto's read and write steps, a one-second timer runs its housekeeping, and a single-shot
 * timer retries failed connections with growing delays. The library's callbacks update the
 * connection state at once but hand their signals to the event loop. Start connects, Publish and
 * Subscribe queue work and then enable the write watch, and Stop waits for acknowledgements before
 * saying goodbye.
 */
#include "mqtt/MqttClient.h"

#include <QDebug>
#include <QElapsedTimer>
#include <QMetaObject>

#include <mosquitto.h>
#include <mqtt_protocol.h>

#include <algorithm>
#include <cstdint>

namespace mqtt {

namespace {

constexpr int kMaxBackoffMs = 8000;
constexpr int kGoodbyeMs = 1000;

// libmosquitto is set up once for the process.
struct MosquittoLibrary {
    MosquittoLibrary() { mosquitto_lib_init(); }
    ~MosquittoLibrary() { mosquitto_lib_cleanup(); }
};

QByteArray Utf8OrNull(const QString& text)
{
    return text.isEmpty() ? QByteArray() : text.toUtf8();
}

const char* OrNull(const QByteArray& bytes)
{
    return bytes.isNull() ? nullptr : bytes.constData();
}

}  // namespace

MqttClient::MqttClient(const BrokerConfig& broker, const QString& clientId, const Will& will, QObject* parent)
    : QObject(parent), m_broker(broker), m_clientId(clientId), m_will(will)
{
    // A function-local static is built when the first client is made and destroyed at program
    // exit, so init and cleanup each happen once for the process.
    static MosquittoLibrary library;
    // Clean session is on, and this object is the userdata that each static callback receives as
    // self; the temporary array from Utf8OrNull lives until the call returns.
    m_mosq = mosquitto_new(OrNull(Utf8OrNull(m_clientId)), true, this);
    if (!m_mosq)
        throw ConfigError("libmosquitto could not make a client");
    try {
        Configure();
    } catch (const ConfigError&) {
        // The handle is destroyed here because the destructor never runs for a constructor that
        // throws.
        mosquitto_destroy(m_mosq);
        throw;
    }

    m_keepAlive.setInterval(1000);
    // loop_misc may queue a keep-alive ping, so the write watch is refreshed after it.
    connect(&m_keepAlive, &QTimer::timeout, this, [this] {
        mosquitto_loop_misc(m_mosq);
        UpdateWriteWatch();
    });
    m_reconnect.setSingleShot(true);
    connect(&m_reconnect, &QTimer::timeout, this, &MqttClient::Connect);
}

MqttClient::~MqttClient()
{
    // The event loop may have ended: nothing would delete them later.
    m_readNotifier.reset();
    m_writeNotifier.reset();
    mosquitto_destroy(m_mosq);
}

void MqttClient::Configure()
{
    // Connect calls this again after each reinitialise, so every setting here is applied anew for
    // each attempt.
    mosquitto_int_option(m_mosq, MOSQ_OPT_PROTOCOL_VERSION, MQTT_PROTOCOL_V5);
    mosquitto_connect_v5_callback_set(m_mosq, &MqttClient::OnConnect);
    mosquitto_disconnect_v5_callback_set(m_mosq, &MqttClient::OnDisconnect);
    mosquitto_message_v5_callback_set(m_mosq, &MqttClient::OnMessage);
    mosquitto_publish_v5_callback_set(m_mosq, &MqttClient::OnPublish);
    if (!m_broker.user.isEmpty()) {
        mosquitto_username_pw_set(m_mosq, m_broker.user.toUtf8().constData(),
                                  OrNull(Utf8OrNull(m_broker.password)));
    }
    if (!m_broker.caFile.isEmpty()) {
        const QByteArray ca = m_broker.caFile.toUtf8();
        const QByteArray cert = Utf8OrNull(m_broker.certFile);
        const QByteArray key = Utf8OrNull(m_broker.keyFile);
        // Empty cert and key pass as null pointers. A failure throws ConfigError: the constructor
        // then destroys the handle and rethrows, while Connect logs it and tries again later.
        const int rc = mosquitto_tls_set(m_mosq, ca.constData(), nullptr, OrNull(cert), OrNull(key), nullptr);
        if (rc != MOSQ_ERR_SUCCESS)
            throw ConfigError(QStringLiteral("TLS files not usable (ca, cert, key): %1")
                                  .arg(QString::fromUtf8(mosquitto_strerror(rc)))
                                  .toStdString());
    }
    if (!m_will.topic.isEmpty()) {
        const QByteArray willTopic = m_will.topic.toUtf8();
        // The will is sent with QoS 1 and retained, so a subscriber that arrives after the
        // connection has dropped without a goodbye still sees it.
        mosquitto_will_set_v5(m_mosq, willTopic.constData(), static_cast<int>(m_will.payload.size()),
                              m_will.payload.constData(), 1, true, nullptr);
    }
}

void MqttClient::Start()
{
    m_stopping = false;
    m_keepAlive.start();
    Connect();
}

void MqttClient::Stop()
{
    // Set first, so that the disconnect callback triggered below returns without planning a
    // reconnect.
    m_stopping = true;
    m_reconnect.stop();
    m_keepAlive.stop();
    if (m_connected) {
        // A connection closed with the broker's answers still unread is
        // reset rather than ended, and the broker may then drop what it had
        // not read yet: messages are answered for before the goodbye.
        WaitForAcknowledgements(kGoodbyeMs);
        mosquitto_disconnect(m_mosq);
        // What waits goes out before the goodbye, in order; a broker that
        // takes nothing for a second is left without it.
        QElapsedTimer writing;
        writing.start();
        // Each pass writes what is pending, stopping when nothing is left, after a second, or at
        // the first error.
        while (mosquitto_want_write(m_mosq) && writing.elapsed() < kGoodbyeMs &&
               mosquitto_loop_write(m_mosq, 1) == MOSQ_ERR_SUCCESS) {
        }
    }
    DropSocket();
    m_connected = false;
}

void MqttClient::Connect()
{
    // Each connection starts from nothing. libmosquitto would send messages
    // the last connection had not had answered again: a command would reach
    // its board seconds late, after the outage.
    if (m_triedBefore) {
        // reinitialise keeps the same client id, clean session and this object as userdata, as in
        // the constructor.
        mosquitto_reinitialise(m_mosq, OrNull(Utf8OrNull(m_clientId)), true, this);
        try {
            Configure();
        } catch (const ConfigError& error) {
            Log(QtWarningMsg, QString::fromUtf8(error.what()));
            ScheduleReconnect();
            emit ConnectFailed(QString::fromUtf8(error.what()));
            return;
        }
    }
    m_triedBefore = true;
    const int rc = mosquitto_connect_bind_async(m_mosq, m_broker.host.toUtf8().constData(), m_broker.port,
                                                m_broker.keepAliveS, nullptr);
    // A call that succeeds but leaves no socket also counts as a failure, since there is nothing
    // to watch.
    if (rc != MOSQ_ERR_SUCCESS || mosquitto_socket(m_mosq) < 0) {
        const QString reason = AboutBroker(QStringLiteral("not reached: %1")
                                               .arg(rc == MOSQ_ERR_SUCCESS ? QStringLiteral("no connection was made")
                                                                           : QString::fromUtf8(mosquitto_strerror(rc))));
        // Only the first failure in a row is logged: m_failures grows in ScheduleReconnect and is
        // reset by a successful connection.
        if (m_failures == 0)
            Log(QtWarningMsg, reason);
        ScheduleReconnect();
        emit ConnectFailed(reason);
        return;
    }
    WatchSocket();
}

void MqttClient::WatchSocket()
{
    // Notifiers for an earlier socket go first, so a fresh descriptor never has two pairs of
    // watchers.
    DropSocket();
    const int fd = mosquitto_socket(m_mosq);
    m_readNotifier = std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Read);
    m_writeNotifier = std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Write);
    connect(m_readNotifier.get(), &QSocketNotifier::activated, this, &MqttClient::OnReadable);
    connect(m_writeNotifier.get(), &QSocketNotifier::activated, this, &MqttClient::OnWritable);
    UpdateWriteWatch();
}

void MqttClient::DropSocket()
{
    // Called from within a notifier's own signal too: it is let go of once
    // control is back in the event loop.
    if (m_readNotifier) {
        m_readNotifier->setEnabled(false);
        // release hands ownership to deleteLater, so the unique_ptr is empty at once and later
        // checks see no notifier.
        m_readNotifier.release()->deleteLater();
    }
    if (m_writeNotifier) {
        m_writeNotifier->setEnabled(false);
        m_writeNotifier.release()->deleteLater();
    }
}

void MqttClient::ScheduleReconnect()
{
    DropSocket();
    if (m_stopping)
        return;
    // The delay doubles with each failure in a row up to the cap: failures 0, 1 and 2 give 1000,
    // 2000 and 4000 ms, and 3 or more give 8000 ms.
    const int delay = std::min(1000 << std::min(m_failures, 3), kMaxBackoffMs);
    ++m_failures;
    m_reconnect.start(delay);
}

void MqttClient::UpdateWriteWatch()
{
    // A connected socket is nearly always writable, so the write notifier is enabled only while
    // libmosquitto has bytes waiting; otherwise it would fire on every turn.
    if (m_writeNotifier)
        m_writeNotifier->setEnabled(mosquitto_want_write(m_mosq));
}

void MqttClient::OnReadable()
{
    const int rc = mosquitto_loop_read(m_mosq, 1);
    // A failed read has closed the socket and called OnDisconnect, which
    // planned the next try.
    if (rc == MOSQ_ERR_SUCCESS)
        UpdateWriteWatch();
    else if (!m_reconnect.isActive())
        ScheduleReconnect();
}

void MqttClient::OnWritable()
{
    const int rc = mosquitto_loop_write(m_mosq, 1);
    if (rc == MOSQ_ERR_SUCCESS)
        UpdateWriteWatch();
    else if (!m_reconnect.isActive())
        ScheduleReconnect();
}

// libmosquitto calls back from inside its reading and writing, holding its
// own locks: a listener that waited there in an event loop of its own (a
// message box, say) would read again and never get them. So what the
// callbacks report is handed on from the event loop, in order.
template <typename Report>
void MqttClient::Later(Report report)
{
    QMetaObject::invokeMethod(this, std::move(report), Qt::QueuedConnection);
}

QString MqttClient::AboutBroker(const QString& what) const
{
    return QStringLiteral("broker %1:%2 %3").arg(m_broker.host).arg(m_broker.port).arg(what);
}

void MqttClient::Log(QtMsgType type, const QString& text) const
{
    // When m_logging is off, none of the client's own log lines are written.
    if (!m_logging)
        return;
    if (type == QtInfoMsg)
        qInfo().noquote() << text;
    else
        qWarning().noquote() << text;
}

void MqttClient::WaitForAcknowledgements(int timeoutMs)
{
    QElapsedTimer waiting;
    waiting.start();
    while (m_connected && !m_awaitingAck.isEmpty() && waiting.elapsed() < timeoutMs) {
        // The remaining time, at least 1 ms, bounds each wait. OnPublish removes answered ids from
        // m_awaitingAck, which ends the loop once every answer is in.
        const int left = static_cast<int>(timeoutMs - waiting.elapsed());
        if (mosquitto_loop(m_mosq, std::max(1, left), 1) != MOSQ_ERR_SUCCESS)
            break;
    }
    UpdateWriteWatch();
}

bool MqttClient::Publish(const QString& topic, const QByteArray& payload, int qos, bool retain, int expiryS)
{
    if (!m_connected)
        return false;
    mosquitto_property* properties = nullptr;
    // A positive expiryS asks the broker to drop the message if it is not delivered within that
    // many seconds; zero or less sends no expiry.
    if (expiryS > 0)
        mosquitto_property_add_int32(&properties, MQTT_PROP_MESSAGE_EXPIRY_INTERVAL, static_cast<std::uint32_t>(expiryS));
    int mid = 0;
    const int rc = mosquitto_publish_v5(m_mosq, &mid, topic.toUtf8().constData(), static_cast<int>(payload.size()),
                                        payload.constData(), qos, retain, properties);
    mosquitto_property_free_all(&properties);
    // Only QoS 1 and 2 messages are answered by the broker, so only their ids wait in
    // m_awaitingAck.
    if (rc == MOSQ_ERR_SUCCESS && qos > 0)
        m_awaitingAck.insert(mid);
    UpdateWriteWatch();
    // Returns false without a connection or when libmosquitto refuses the message; true means
    // queued, not delivered.
    return rc == MOSQ_ERR_SUCCESS;
}

void MqttClient::Subscribe(const QString& pattern, int qos)
{
    // Retain-as-published keeps the retain flag on forwarded messages, so MessageArrived can tell
    // retained state from live messages.
    mosquitto_subscribe_v5(m_mosq, nullptr, pattern.toUtf8().constData(), qos, MQTT_SUB_OPT_RETAIN_AS_PUBLISHED,
                           nullptr);
    UpdateWriteWatch();
}

void MqttClient::OnConnect(mosquitto*, void* self, int rc, int, const mosquitto_property*)
{
    auto* client = static_cast<MqttClient*>(self);
    if (rc != 0) {
        const QString reason = client->AboutBroker(
            QStringLiteral("refused the connection: %1").arg(QString::fromUtf8(mosquitto_reason_string(rc))));
        client->Log(QtWarningMsg, reason);
        // The refusal is kept for OnDisconnect, which reports it instead of a generic reason.
        client->m_refusal = reason;
        return;  // the broker closes the connection; OnDisconnect plans the next try
    }
    client->Log(QtInfoMsg, QStringLiteral("connected to broker %1:%2").arg(client->m_broker.host).arg(client->m_broker.port));
    client->m_failures = 0;
    // m_connected is set at once, inside the library, so Publish already works before the
    // Connected signal arrives through the event loop.
    client->m_connected = true;
    client->Later([client] { emit client->Connected(); });
}

void MqttClient::OnDisconnect(mosquitto*, void* self, int rc, const mosquitto_property*)
{
    auto* client = static_cast<MqttClient*>(self);
    const bool was = client->m_connected;
    client->m_connected = false;
    // What was not answered for is gone with the connection (see Connect).
    if (!client->m_awaitingAck.isEmpty())
        client->m_answersLost = true;
    // m_answersLost has just recorded whether any published message was still unanswered; the ids
    // themselves are dropped here.
    client->m_awaitingAck.clear();
    // During Stop no reconnect is planned and nothing is reported.
    if (client->m_stopping)
        return;
    client->ScheduleReconnect();
    // The loss of an established connection is reported as Disconnected; a failure before that,
    // including a refusal, is reported as ConnectFailed.
    if (was) {
        client->Log(QtWarningMsg, QStringLiteral("broker connection lost (%1); reconnecting")
                                      .arg(QString::fromUtf8(mosquitto_strerror(rc))));
        client->Later([client] { emit client->Disconnected(); });
        return;
    }
    const QString reason = client->m_refusal.isEmpty()
                               ? client->AboutBroker(
                                     QStringLiteral("not reached: %1").arg(QString::fromUtf8(mosquitto_strerror(rc))))
                               : client->m_refusal;
    client->m_refusal.clear();
    client->Later([client, reason] { emit client->ConnectFailed(reason); });
}

void MqttClient::OnMessage(mosquitto*, void* self, const mosquitto_message* message, const mosquitto_property*)
{
    auto* client = static_cast<MqttClient*>(self);
    // Topic and payload are copied into the lambda, since the report runs after this callback has
    // returned.
    client->Later([client, topic = QString::fromUtf8(message->topic),
                   payload = QByteArray(static_cast<const char*>(message->payload), message->payloadlen),
                   retained = message->retain] { emit client->MessageArrived(topic, payload, retained); });
}

void MqttClient::OnPublish(mosquitto*, void* self, int mid, int reasonCode, const mosquitto_property*)
{
    auto* client = static_cast<MqttClient*>(self);
    client->m_awaitingAck.remove(mid);
    // MQTT 5 reason codes below MQTT_RC_UNSPECIFIED mean success; from that code up, the broker
    // refused the message.
    if (reasonCode < MQTT_RC_UNSPECIFIED)
        return;
    const QString reason = QString::fromUtf8(mosquitto_reason_string(reasonCode));
    client->Later([client, reason] { emit client->PublishRefused(reason); });
}

}  // namespace mqtt
