/*
 * Plays a serial port over an MQTT broker. Open connects a fresh client, subscribes to the
 * station's state and to the line's state and received bytes, and reports the link open only once
 * those states are known. Send publishes frames with QoS 1, and WaitUntilSent checks the broker's
 * answers to them; received bytes go to reply decoding. After opening, every change of connection,
 * station, line or frame refusal passes through UpdateReach, which turns the first reason found
 * into Lost and its end into Back. Close drops the client and all known state.
 */
#include "portlink/RemoteLink.h"

#include "mqtt/LineFrame.h"
#include "mqtt/MqttClient.h"
#include "portlink/RemoteLogin.h"
#include "serial/CommError.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

namespace gripper {

namespace {

const QByteArray kOnline = QByteArrayLiteral("online");
const QString kNotOpen = QStringLiteral("Operation valid only when the port is open");

serial::PortProblem ProblemOf(const serial::PortEntry& port, serial::PortProblem::Kind kind, const QString& reason)
{
    serial::PortProblem problem;
    problem.kind = kind;
    problem.device = WithoutCredentials(port.name);
    problem.reason = reason;
    return problem;
}

}  // namespace

RemoteLink::RemoteLink(QObject* parent) : Link(parent) {}

RemoteLink::~RemoteLink()
{
    Close();
}

bool RemoteLink::Open(const serial::PortEntry& port)
{
    // Closing first drops any earlier client and state, so reopening starts from nothing.
    Close();
    QString error;
    const std::optional<RemotePortName> name = ReadRemotePortName(port.location, &error);
    // Refuse always throws, so from here on the name has been read.
    if (!name)
        Refuse(port, error);
    RemoteLogin login;
    try {
        login = ReadRemoteLogin(*name);
        // The client gets an empty id and no will: the broker names the client and publishes
        // nothing for it when it goes.
        m_client = std::make_unique<mqtt::MqttClient>(login.broker, QString(), mqtt::Will{});
    } catch (const mqtt::ConfigError& refused) {
        Refuse(port, QString::fromUtf8(refused.what()));
    }
    // The client does not log; losses are reported through this link's own signals and refusals.
    m_client->SetLogging(false);
    m_port = port;
    m_name = *name;
    m_topics.emplace(name->station);
    // These are connected before the waiting handlers below, so when a waiting handler sees a
    // message, OnMessage has already stored it.
    connect(m_client.get(), &mqtt::MqttClient::Connected, this, &RemoteLink::OnConnected);
    connect(m_client.get(), &mqtt::MqttClient::Disconnected, this, &RemoteLink::OnDisconnected);
    connect(m_client.get(), &mqtt::MqttClient::PublishRefused, this, &RemoteLink::OnFrameDenied);
    // The retained flag is dropped: retained and live states are taken alike.
    connect(m_client.get(), &mqtt::MqttClient::MessageArrived, this,
            [this](const QString& topic, const QByteArray& payload) { OnMessage(topic, payload); });

    // Until the broker has taken us and the line's retained states came (or
    // a second went by without them).
    QEventLoop loop;
    // Context for the waiting handlers; it ends with Open, which cuts them off from the locals
    // they capture.
    QObject waiting;
    QString failure;
    QTimer deadline;
    deadline.setSingleShot(true);
    QTimer statesDue;
    statesDue.setSingleShot(true);
    connect(&deadline, &QTimer::timeout, &loop, &QEventLoop::quit);
    connect(&statesDue, &QTimer::timeout, &loop, &QEventLoop::quit);
    connect(m_client.get(), &mqtt::MqttClient::ConnectFailed, &waiting, [&](const QString& reason) {
        failure = reason;
        loop.quit();
    });
    // The wait for retained states starts only on connecting, so a slow connection does not use it
    // up; the overall deadline still bounds both waits.
    connect(m_client.get(), &mqtt::MqttClient::Connected, &waiting, [&] { statesDue.start(kStateWaitMs); });
    // Ends the wait as soon as both the station's state and the line's state are known, before the
    // timer runs out.
    connect(m_client.get(), &mqtt::MqttClient::MessageArrived, &waiting, [&] {
        if (m_stationOnline && m_line)
            loop.quit();
    });
    deadline.start(kOpenWaitMs);
    m_client->Start();
    // When Start has already reported a failure, the loop is skipped.
    if (failure.isEmpty())
        loop.exec(QEventLoop::ExcludeUserInputEvents);

    // Checks run in order: a failed attempt, no connection by the deadline, any reason Unreachable
    // finds, then a line that takes no commands; each one throws through Refuse.
    if (!failure.isEmpty())
        Refuse(port, QStringLiteral("%1 (%2)").arg(failure, login.source));
    if (!m_connected)
        Refuse(port, QStringLiteral("broker %1:%2 not reached within %3 s")
                         .arg(login.broker.host)
                         .arg(login.broker.port)
                         .arg(kOpenWaitMs / 1000));
    if (const std::optional<QString> why = Unreachable())
        Refuse(port, *why);
    // Unreachable found nothing, so m_line is set here.
    if (!m_line->commands)
        Refuse(port, QStringLiteral("station %1 takes no commands (commands=false in its bridge's file)").arg(m_name.station));
    m_replies.Reset();
    // UpdateReach reports losses only from here on; during the opening wait it stays quiet, and
    // Open judges reach itself.
    m_reported = true;
    emit Opened();
    return true;
}

// Closes before throwing, so a refused Open leaves no client behind; the problem is both emitted
// as Refused and thrown.
void RemoteLink::Refuse(const serial::PortEntry& port, const QString& reason)
{
    Close();
    const serial::PortProblem problem = ProblemOf(port, serial::PortProblem::Kind::Other, reason);
    emit Refused(problem);
    throw serial::CommError(serial::CommError::Kind::Refused, problem);
}

void RemoteLink::Close()
{
    if (m_client) {
        // Disconnecting first keeps the Disconnected from Stop away from OnDisconnected and
        // UpdateReach while the link is torn down.
        m_client->disconnect(this);
        m_client->Stop();
        m_client.reset();
    }
    m_topics.reset();
    m_connected = false;
    m_stationOnline.reset();
    m_line.reset();
    m_lost.reset();
    m_denied.reset();
    m_reported = false;
}

QString RemoteLink::openDevice() const
{
    // Empty until Open has succeeded, and empty while the line is lost.
    return m_reported && !m_lost ? m_port.location : QString();
}

std::optional<serial::PortEntry> RemoteLink::awaitedPort() const
{
    // A line the broker refuses this login's frames for is not awaited.
    if (!m_lost || m_denied)
        return std::nullopt;
    // While the line is lost for any reason other than a refusal of frames, the port stays
    // awaited.
    return m_port;
}

void RemoteLink::Send(const QByteArray& frame)
{
    if (!m_reported)
        throw serial::CommError(serial::CommError::Kind::Refused, kNotOpen);
    // As a serial port's loss: told once, by Lost, not at every frame.
    if (m_lost)
        throw serial::CommError(serial::CommError::Kind::PortLost, *m_lost);
    // A reported link that is not lost has passed Unreachable, so m_line is set; the frame is
    // checked against the boards it lists before publishing.
    const mqtt::LineFrame read = mqtt::ReadLineFrame(frame, m_line->boards);
    if (!read.accepted()) {
        throw serial::CommError(serial::CommError::Kind::Refused,
                                ProblemOf(m_port, serial::PortProblem::Kind::Other,
                                          QStringLiteral("the bridge takes no such frame: %1").arg(read.error)));
    }
    // With QoS 1 the broker answers for the frame, which WaitUntilSent checks; the frame is not
    // retained, and the broker drops it if it cannot be delivered before it expires.
    if (!m_client->Publish(m_topics->lineTx(m_name.line), frame, 1, false, kFrameExpiryS)) {
        throw serial::CommError(serial::CommError::Kind::PortLost,
                                ProblemOf(m_port, serial::PortProblem::Kind::Lost,
                                          QStringLiteral("the broker connection was lost")));
    }
    emit BytesSent(frame);
}

void RemoteLink::WaitUntilSent(int timeoutMs)
{
    if (!m_client)
        return;
    m_client->WaitForAcknowledgements(timeoutMs);
    // The broker's answers are handed on from the event loop: a refusal
    // among them is taken now. A listener may close the link meanwhile.
    QCoreApplication::sendPostedEvents(m_client.get(), QEvent::MetaCall);
    // A listener may have closed the link during the event handling above.
    if (!m_client)
        throw serial::CommError(serial::CommError::Kind::Refused, kNotOpen);
    if (m_client->answersLost()) {
        // The flag is cleared here so that this loss is thrown once and not again at the next
        // wait.
        m_client->ForgetLostAnswers();
        throw serial::CommError(serial::CommError::Kind::PortLost,
                                ProblemOf(m_port, serial::PortProblem::Kind::Lost,
                                          QStringLiteral("the broker connection was lost before the broker took the frame")));
    }
    if (m_denied)
        throw serial::CommError(serial::CommError::Kind::Refused,
                                ProblemOf(m_port, serial::PortProblem::Kind::Other, *m_denied));
    // Checked last: a message still unanswered after the wait means the timeout ran out.
    if (!m_client->allAcknowledged()) {
        throw serial::CommError(serial::CommError::Kind::Refused,
                                ProblemOf(m_port, serial::PortProblem::Kind::Other,
                                          QStringLiteral("the broker did not take the frame within %1 ms").arg(timeoutMs)));
    }
}

void RemoteLink::OnConnected()
{
    m_connected = true;
    // Each connection starts clean: the broker keeps no subscription.
    m_client->Subscribe(m_topics->stationState(), 1);
    m_client->Subscribe(m_topics->lineState(m_name.line), 1);
    m_client->Subscribe(m_topics->lineRx(m_name.line), 0);
    // Being connected does not make the line reachable: until the retained states arrive,
    // Unreachable reports that no bridge is known.
    UpdateReach();
}

void RemoteLink::OnDisconnected()
{
    m_connected = false;
    // Known again from their retained messages once connected.
    m_stationOnline.reset();
    m_line.reset();
    UpdateReach();
}

void RemoteLink::OnMessage(const QString& topic, const QByteArray& payload)
{
    if (topic == m_topics->lineRx(m_name.line)) {
        // Bytes that arrive while the link is not yet open or is lost are dropped, not kept for
        // later.
        if (m_reported && !m_lost)
            TakeReceived(payload, m_replies);
        return;
    }
    if (topic == m_topics->stationState())
        m_stationOnline = payload == kOnline;
    else if (topic == m_topics->lineState(m_name.line))
        m_line = mqtt::ReadLineState(payload);
    UpdateReach();
}

// The broker takes the login but not its frames for the line: no frame will
// get through until the login is changed, so the line is lost for good.
void RemoteLink::OnFrameDenied(const QString& reason)
{
    // The denial stays set until Close, so the line remains unreachable whatever else changes.
    m_denied = QStringLiteral("the broker refuses this login's frames for the line (%1): see its ACL").arg(reason);
    UpdateReach();
}

std::optional<QString> RemoteLink::Unreachable() const
{
    // Reasons are checked from the broker down to the line, and the first one found is reported: a
    // denial comes before everything, and a lost connection comes before an offline station.
    if (m_denied)
        return m_denied;
    if (!m_connected)
        return QStringLiteral("the broker connection was lost");
    if (!m_stationOnline)
        return QStringLiteral("no bridge of station %1 is known to the broker").arg(m_name.station);
    if (!*m_stationOnline)
        return QStringLiteral("the bridge of station %1 is offline").arg(m_name.station);
    if (!m_line)
        return QStringLiteral("station %1 has no line %2").arg(m_name.station).arg(m_name.line);
    if (!m_line->open)
        return QStringLiteral("line %1 of station %2 is lost at the bridge").arg(m_name.line).arg(m_name.station);
    return std::nullopt;
}

void RemoteLink::UpdateReach()
{
    if (!m_reported)
        return;
    const std::optional<QString> why = Unreachable();
    // Lost is emitted only on the change from reachable; another reason that comes while the line
    // is already lost is not reported, and the first stays until Back.
    if (why && !m_lost) {
        m_lost = ProblemOf(m_port, serial::PortProblem::Kind::Lost, *why);
        const serial::PortProblem problem = *m_lost;  // a listener may close the link
        // The flag is false only when the loss comes from the broker refusing frames.
        emit Lost(problem, !m_denied.has_value());
    } else if (!why && m_lost) {
        m_lost.reset();
        // Nothing that came before the loss is joined to what comes now.
        m_replies.Reset();
        emit Back();
    }
}

}  // namespace gripper
