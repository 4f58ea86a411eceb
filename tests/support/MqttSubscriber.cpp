/*
 * Drives Mosquitto's command-line clients as child processes, so tests can watch and feed a broker
 * from outside the bridge. MqttLogin builds the connection arguments that both clients share.
 * MqttSubscriber keeps one mosquitto_sub running and, on each call to messages, parses the output
 * that has arrived into a growing list, which WaitFor polls while the event loop runs. PublishMqtt
 * runs one mosquitto_pub per message and waits for it to end.
 */
#include "support/MqttSubscriber.h"

#include <QElapsedTimer>
#include <QTest>

QStringList MqttLogin::Arguments() const
{
    // Always connects to the loopback broker with MQTT 5. A user and password are added only when
    // a user is set.
    QStringList arguments{QStringLiteral("-h"), QStringLiteral("127.0.0.1"), QStringLiteral("-p"), QString::number(port),
                          QStringLiteral("-V"), QStringLiteral("5")};
    if (!user.isEmpty())
        arguments << QStringLiteral("-u") << user << QStringLiteral("-P") << password;
    return arguments;
}

MqttSubscriber::MqttSubscriber(const MqttLogin& login, const QString& topic)
{
    // One line a message: topic, retain flag, payload.
    m_process.start(QStringLiteral("mosquitto_sub"),
                    login.Arguments() << QStringLiteral("-t") << topic << QStringLiteral("-F")
                                      << QStringLiteral("%t %r %p"));
    if (!m_process.waitForStarted(5000))
        qFatal("mosquitto_sub did not start: %s", qPrintable(m_process.errorString()));
}

MqttSubscriber::~MqttSubscriber()
{
    m_process.kill();
    m_process.waitForFinished(5000);
}

const QList<MqttMessage>& MqttSubscriber::messages()
{
    m_pending += m_process.readAllStandardOutput();
    qsizetype end;
    // Only complete lines are parsed; a partial line stays in m_pending until its newline arrives.
    // Lines with fewer than two spaces are dropped. The payload is everything after the second
    // space, so "a/b 1 x y" gives topic "a/b", retained, payload "x y".
    while ((end = m_pending.indexOf('\n')) >= 0) {
        const QByteArray line = m_pending.left(end);
        m_pending.remove(0, end + 1);
        const qsizetype first = line.indexOf(' ');
        const qsizetype second = line.indexOf(' ', first + 1);
        if (first < 0 || second < 0)
            continue;
        m_messages.append({QString::fromUtf8(line.left(first)), line.mid(first + 1, second - first - 1) == "1",
                           line.mid(second + 1)});
    }
    return m_messages;
}

int MqttSubscriber::WaitFor(const std::function<bool(const MqttMessage&)>& match, int timeoutMs, int from)
{
    QElapsedTimer waited;
    waited.start();
    for (;;) {
        const QList<MqttMessage>& all = messages();
        // Each pass scans again from `from`, so passing the last index plus one waits only for a
        // later message.
        for (qsizetype i = from; i < all.size(); ++i) {
            if (match(all[i]))
                return static_cast<int>(i);
        }
        if (waited.elapsed() > timeoutMs)
            return -1;
        // qWait runs the event loop between polls, so the code under test keeps working while the
        // test waits.
        QTest::qWait(10);
    }
}

int MqttSubscriber::WaitFor(const QString& topic, const QByteArray& text, int timeoutMs, int from)
{
    return WaitFor([&](const MqttMessage& m) { return m.topic == topic && m.payload.contains(text); }, timeoutMs, from);
}

bool PublishMqtt(const MqttLogin& login, const MqttPublish& message)
{
    QStringList arguments = login.Arguments();
    // The payload goes through stdin, so that any bytes can be sent.
    arguments << QStringLiteral("-q") << QStringLiteral("1") << QStringLiteral("-t") << message.topic
              << (message.payload.isEmpty() ? QStringLiteral("-n") : QStringLiteral("-s"));
    if (message.retain)
        arguments << QStringLiteral("-r");
    if (message.expirySeconds > 0)
        arguments << QStringLiteral("-D") << QStringLiteral("publish") << QStringLiteral("message-expiry-interval")
                  << QString::number(message.expirySeconds);
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(QStringLiteral("mosquitto_pub"), arguments);
    process.write(message.payload);
    process.closeWriteChannel();
    // True only when mosquitto_pub ended normally within 5 s with exit code 0.
    return process.waitForFinished(5000) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}
