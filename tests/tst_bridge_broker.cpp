// varnex-bridge as a plant runs it: Debian's Mosquitto with a password file,
// an ACL and a TLS listener whose CA and certificates are made here with
// openssl, the bridge as its own process on the simulator's boards, and
// Mosquitto's own clients subscribing and commanding.

#include "protocol/Commands.h"
#include "support/BridgeProcess.h"
#include "support/BrokerProcess.h"
#include "support/MqttSubscriber.h"
#include "support/SimProcess.h"
#include "support/TextFile.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <pwd.h>
#include <unistd.h>

#include <memory>

namespace {

// Each test has a station of its own, so that no retained message of one is
// taken for another's; a station's broker user is its name.
const QStringList kStations{"tls1", "cmd1", "ref1", "acl1", "brk1", "kil1", "lin1", "tst1", "tsb1"};

QString Password(const QString& user)
{
    return user + QStringLiteral("-pw");
}

void Run(const QString& program, const QStringList& arguments, const QString& dir)
{
    QProcess process;
    process.setWorkingDirectory(dir);
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    if (!process.waitForFinished(30000) || process.exitCode() != 0)
        qFatal("%s failed: %s", qPrintable(program), process.readAll().constData());
}

QString NowUtc(qint64 offsetMs = 0)
{
    return QDateTime::fromMSecsSinceEpoch(QDateTime::currentMSecsSinceEpoch() + offsetMs, Qt::UTC)
        .toString(Qt::ISODateWithMs);
}

QJsonObject Json(const QByteArray& payload)
{
    return QJsonDocument::fromJson(payload).object();
}

struct Station {
    QString name;
    bool commands = false;
    bool tls = false;
    QString simName;
    QString boards = QStringLiteral("1,2");
};

}  // namespace

class BridgeBrokerTest : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    int m_port = 0;
    int m_tlsPort = 0;
    std::unique_ptr<BrokerProcess> m_broker;

    MqttLogin Login(const QString& user) const { return {m_port, user, Password(user)}; }

    QString WriteStation(const Station& station)
    {
        const QString pw = m_dir.filePath(station.name + QStringLiteral(".pw"));
        WriteTextFile(pw, Password(station.name) + QLatin1Char('\n'), QFile::ReadOwner | QFile::WriteOwner);
        QString broker = QStringLiteral("[broker]\nhost=127.0.0.1\nport=%1\nuser=%2\npassword_file=%3\n")
                             .arg(station.tls ? m_tlsPort : m_port)
                             .arg(station.name, pw);
        if (station.tls)
            broker += QStringLiteral("ca=ca.pem\ncert=client.pem\nkey=client.key\n");
        const QString ini = broker +
                            QStringLiteral("[station]\nname=%1\ncommands=%2\n[line1]\nport=%3\nboards=%4\npoll_ms=200\n")
                                .arg(station.name, station.commands ? "true" : "false", station.simName, station.boards);
        const QString path = m_dir.filePath(station.name + QStringLiteral(".ini"));
        WriteTextFile(path, ini);
        return path;
    }

    // A certificate for `name` signed by the test's CA.
    void MakeCertificate(const QString& name, const QString& subject, const QString& extensions)
    {
        const QString dir = m_dir.path();
        Run("openssl", {"req", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes", "-keyout",
                        name + ".key", "-out", name + ".csr", "-subj", subject},
            dir);
        WriteTextFile(m_dir.filePath(name + ".ext"), extensions);
        Run("openssl", {"x509", "-req", "-in", name + ".csr", "-CA", "ca.pem", "-CAkey", "ca.key", "-CAcreateserial",
                        "-out", name + ".pem", "-days", "2", "-extfile", name + ".ext"},
            dir);
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        const QString dir = m_dir.path();
        Run("openssl", {"req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes",
                        "-keyout", "ca.key", "-out", "ca.pem", "-days", "2", "-subj", "/CN=Varnex test CA"},
            dir);
        MakeCertificate("server", "/CN=localhost", "subjectAltName=IP:127.0.0.1,DNS:localhost\n");
        MakeCertificate("client", "/CN=tls1", "extendedKeyUsage=clientAuth\n");

        // The stations, a commander and a viewer. Each station's user may
        // use its own topics only; ops may command any board; viewer reads.
        QStringList users = kStations;
        users << "ops" << "viewer";
        WriteTextFile(m_dir.filePath("passwd"), {});
        for (const QString& user : users)
            Run("mosquitto_passwd", {"-b", "passwd", user, Password(user)}, dir);
        WriteTextFile(m_dir.filePath("acl"),
                  "pattern readwrite varnex/%u/#\n"
                  "user ops\n"
                  "topic read varnex/#\n"
                  "topic write varnex/+/+/command\n"
                  "topic write varnex/+/line/+/tx\n"
                  "user viewer\n"
                  "topic read varnex/#\n");
        m_port = FreeLocalPort();
        m_tlsPort = FreeLocalPort();
        const passwd* me = ::getpwuid(::getuid());
        WriteTextFile(m_dir.filePath("mosquitto.conf"),
                  QStringLiteral("user %1\n"
                                 "per_listener_settings false\n"
                                 "allow_anonymous false\n"
                                 "password_file %2/passwd\n"
                                 "acl_file %2/acl\n"
                                 "persistence false\n"
                                 "log_dest stderr\n"
                                 "listener %3 127.0.0.1\n"
                                 "listener %4 127.0.0.1\n"
                                 "cafile %2/ca.pem\n"
                                 "certfile %2/server.pem\n"
                                 "keyfile %2/server.key\n"
                                 "require_certificate true\n")
                      .arg(QString::fromLocal8Bit(me->pw_name), dir)
                      .arg(m_port)
                      .arg(m_tlsPort));
        m_broker = std::make_unique<BrokerProcess>(m_dir.filePath("mosquitto.conf"), m_port);
    }

    // Over TLS with a client certificate: the station comes online, each
    // board's status arrives with its time, both boards answer; a station
    // that does not allow commands refuses one from a user who may send it;
    // SIGTERM leaves the station offline.
    void statusOverTls()
    {
        SimProcess sim(QStringLiteral("SIMBTLS"), {"--boards", "1,2"});
        BridgeProcess bridge(WriteStation({"tls1", false, true, "SIMBTLS"}));
        MqttSubscriber sub(Login("viewer"), "varnex/tls1/#");
        QVERIFY2(sub.WaitFor("varnex/tls1/state", "online", 10000) >= 0, qPrintable(bridge.output()));
        const QRegularExpression utcMs(QStringLiteral("^\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d\\.\\d{3}Z$"));
        for (int board : {1, 2}) {
            const int at = sub.WaitFor(QStringLiteral("varnex/tls1/%1/status").arg(board), "opening", 5000);
            QVERIFY(at >= 0);
            const QJsonObject status = Json(sub.messages()[at].payload);
            QVERIFY2(utcMs.match(status["time"].toString()).hasMatch(), qPrintable(status["time"].toString()));
            QCOMPARE(status["threshold"].toInt(), 200);
            QVERIFY(status.contains("opening") && status.contains("strain"));
            QVERIFY(sub.WaitFor(QStringLiteral("varnex/tls1/%1/state").arg(board), "answering", 3000) >= 0);
        }

        const int from = sub.messages().size();
        const QList<QPair<QString, QByteArray>> commands{
            {"t1", R"({"id":"t1","command":"estop"})"},
            {"t2", R"({"id":"t2","command":"test","cycles":1,"speed":1000})"},
        };
        for (const auto& [id, command] : commands) {
            QVERIFY(PublishMqtt(Login("ops"), {"varnex/tls1/1/command", command}));
            const int result = sub.WaitFor("varnex/tls1/1/result", id.toUtf8(), 5000, from);
            QVERIFY(result >= 0);
            QCOMPARE(Json(sub.messages()[result].payload),
                     (QJsonObject{{"id", id}, {"sent", false},
                                  {"error", "commands are not allowed on this station (commands=false)"}}));
        }
        QVERIFY(!sim.output().contains("EMERGENCY STOP"));
        QVERIFY(!sim.output().contains("GRAB"));
        QVERIFY(sub.WaitFor([](const MqttMessage& m) { return m.topic == "varnex/tls1/1/test"; }, 300, from) < 0);

        QCOMPARE(bridge.Stop(), 0);
        QVERIFY(sub.WaitFor([](const MqttMessage& m) { return m.topic == "varnex/tls1/state" && m.payload == "offline"; },
                            5000, from) >= 0);
    }

    // A user the ACL lets command: the command reaches the board (the
    // simulator's state line, the board's status after it) and its result
    // says so.
    void allowedCommandReachesBoard()
    {
        SimProcess sim(QStringLiteral("SIMBCMD"), {"--boards", "1,2"});
        BridgeProcess bridge(WriteStation({"cmd1", true, false, "SIMBCMD"}));
        MqttSubscriber sub(Login("ops"), "varnex/cmd1/#");
        QVERIFY(sub.WaitFor("varnex/cmd1/2/state", "answering", 10000) >= 0);
        const int from = sub.messages().size();
        const QByteArray grab = QStringLiteral(R"({"id":"g1","command":"grab","speed":800,"force":300,"time":"%1"})")
                                    .arg(NowUtc())
                                    .toUtf8();
        QVERIFY(PublishMqtt(Login("ops"), {"varnex/cmd1/2/command", grab, false, 2}));
        const int result = sub.WaitFor("varnex/cmd1/2/result", "g1", 5000, from);
        QVERIFY(result >= 0);
        QCOMPARE(Json(sub.messages()[result].payload), (QJsonObject{{"id", "g1"}, {"sent", true}}));
        QVERIFY(sub.WaitFor("varnex/cmd1/2/status", "\"strain\":300", 10000, result) >= 0);
        QTRY_VERIFY_WITH_TIMEOUT(sim.output().contains("board 2: GRAB speed 800 force 300"), 5000);
        QVERIFY(!sim.output().contains("board 1: GRAB"));
    }

    // Each command that must not reach a board gets a refusal and sends
    // nothing: the simulator sees no command but the status requests.
    void refusedCommandsSendNothing()
    {
        SimProcess sim(QStringLiteral("SIMBREF"), {"--boards", "1"});
        BridgeProcess bridge(WriteStation({"ref1", true, false, "SIMBREF", "1"}));
        MqttSubscriber sub(Login("ops"), "varnex/ref1/#");
        QVERIFY(sub.WaitFor("varnex/ref1/1/state", "answering", 10000) >= 0);
        struct Case {
            const char* payload;
            bool retain;
            const char* error;
        };
        const QByteArray stale =
            QStringLiteral(R"({"id":"r5","command":"grab","speed":500,"force":200,"time":"%1"})").arg(NowUtc(-5000)).toUtf8();
        const QList<Case> cases{
            {R"({"id":"r1","command":"grab","speed":500,)", false, "malformed JSON"},
            {R"({"id":"r2","command":"launch"})", false, "unknown command \"launch\""},
            {R"({"id":"r3","command":"grab","speed":5000,"force":200})", false, "speed 5000 is out of range 1~1000"},
            {R"({"id":"r4","command":"set_opening","max":100,"min":200})", false, "min must be below max"},
            {stale.constData(), false, "stale: sent "},
            {R"({"id":"r6","command":"zero"})", true, "a retained command is refused"},
        };
        for (const Case& c : cases) {
            const int from = sub.messages().size();
            QVERIFY(PublishMqtt(Login("ops"), {"varnex/ref1/1/command", c.payload, c.retain}));
            const int result = sub.WaitFor("varnex/ref1/1/result", "\"sent\":false", 5000, from);
            QVERIFY2(result >= 0, c.payload);
            const QJsonObject refusal = Json(sub.messages()[result].payload);
            QVERIFY2(refusal["error"].toString().startsWith(QLatin1String(c.error)), qPrintable(refusal["error"].toString()));
        }
        // Clearing the retained command is a retained message too: refused.
        PublishMqtt(Login("ops"), {"varnex/ref1/1/command", "", true});
        QTest::qWait(500);
        QVERIFY2(!sim.output().contains("board 1: "), qPrintable(sim.output()));
    }

    // A user the ACL lets only read cannot command: the broker drops the
    // message, so there is no result and nothing reaches the board.
    void userWithoutRightsCannotCommand()
    {
        SimProcess sim(QStringLiteral("SIMBACL"), {"--boards", "1"});
        BridgeProcess bridge(WriteStation({"acl1", true, false, "SIMBACL", "1"}));
        MqttSubscriber sub(Login("viewer"), "varnex/acl1/#");
        QVERIFY(sub.WaitFor("varnex/acl1/1/state", "answering", 10000) >= 0);
        const int from = sub.messages().size();
        PublishMqtt(Login("viewer"), {"varnex/acl1/1/command", R"({"id":"v1","command":"grab","speed":500,"force":200})"});
        QVERIFY(sub.WaitFor("varnex/acl1/1/result", "v1", 2000, from) < 0);
        QVERIFY(!sim.output().contains("GRAB"));
        // The same from ops goes through, so the silence above was the ACL's.
        PublishMqtt(Login("ops"), {"varnex/acl1/1/command", R"({"id":"o1","command":"grab","speed":500,"force":200})"});
        QVERIFY(sub.WaitFor("varnex/acl1/1/result", "\"sent\":true", 5000, from) >= 0);
    }

    // The broker killed and started again: the bridge is back within 10 s
    // of the broker's return, and its boards answered all along (a board
    // unpolled for a second would be silent when the bridge republishes the
    // states on reconnecting).
    void brokerKilledAndRestarted()
    {
        SimProcess sim(QStringLiteral("SIMBBRK"), {"--boards", "1,2"});
        BridgeProcess bridge(WriteStation({"brk1", true, false, "SIMBBRK"}));
        {
            MqttSubscriber sub(Login("viewer"), "varnex/brk1/#");
            QVERIFY(sub.WaitFor("varnex/brk1/2/state", "answering", 10000) >= 0);
        }
        m_broker->Kill();
        QTest::qWait(3000);
        QElapsedTimer sinceBack;
        m_broker->Start();
        sinceBack.start();
        MqttSubscriber sub(Login("viewer"), "varnex/brk1/#");
        QVERIFY2(sub.WaitFor("varnex/brk1/state", "online", 10000) >= 0, qPrintable(bridge.output()));
        QVERIFY(sinceBack.elapsed() < 10000);
        for (int board : {1, 2}) {
            const QString topic = QStringLiteral("varnex/brk1/%1/state").arg(board);
            const int at = sub.WaitFor([&](const MqttMessage& m) { return m.topic == topic; }, 3000);
            QVERIFY(at >= 0);
            QCOMPARE(sub.messages()[at].payload, QByteArray("answering"));
        }
        QVERIFY(sub.WaitFor("varnex/brk1/1/status", "opening", 3000) >= 0);
        QVERIFY(bridge.output().contains("broker connection lost"));
    }

    // A grip test run from the broker: the run starts (sent:true), a second
    // test on its board or its line is refused while it runs, the run's
    // samples come out as the board's status while the line's other board,
    // no longer polled, turns silent; at the end the record is on the test
    // topic, retained, with the verdict of the simulator's missed part, and
    // the other board answers again. Then an emergency stop to the other
    // board of the line ends a second run ABORTED, the stop sent to both.
    void gripTestFromTheBroker()
    {
        SimProcess sim(QStringLiteral("SIMBTST"), {"--boards", "1,2", "--time-scale", "5", "--miss-every", "3"});
        BridgeProcess bridge(WriteStation({"tst1", true, false, "SIMBTST"}));
        MqttSubscriber sub(Login("ops"), "varnex/tst1/#");
        QVERIFY(sub.WaitFor("varnex/tst1/2/state", "answering", 10000) >= 0);
        const int from = sub.messages().size();
        QVERIFY(PublishMqtt(Login("ops"), {"varnex/tst1/1/command",
                                           R"({"id":"run1","command":"test","cycles":3,"speed":1000,"hold_ms":200,)"
                                           R"("pause_ms":50,"dut":"GR-9"})"}));
        const int started = sub.WaitFor("varnex/tst1/1/result", "run1", 5000, from);
        QVERIFY(started >= 0);
        QCOMPARE(Json(sub.messages()[started].payload), (QJsonObject{{"id", "run1"}, {"sent", true}}));

        struct Refusal {
            const char* topic;
            const char* id;
            const char* error;
        };
        const QList<Refusal> refusals{
            {"varnex/tst1/1/command", "run2", "board 1 is already running a grip test"},
            {"varnex/tst1/2/command", "run3", "line1 is running a grip test on board 1: one test a line at a time"},
        };
        for (const Refusal& refusal : refusals) {
            PublishMqtt(Login("ops"),
                        {refusal.topic, QStringLiteral(R"({"id":"%1","command":"test","cycles":1})").arg(refusal.id).toUtf8()});
            const int result = sub.WaitFor(QString(refusal.topic).replace("command", "result"), refusal.id, 5000, from);
            QVERIFY(result >= 0);
            QCOMPARE(Json(sub.messages()[result].payload),
                     (QJsonObject{{"id", refusal.id}, {"sent", false}, {"error", refusal.error}}));
        }

        const int ended = sub.WaitFor([](const MqttMessage& m) { return m.topic == "varnex/tst1/1/test"; }, 30000, from);
        QVERIFY2(ended >= 0, qPrintable(bridge.output()));
        const QJsonObject record = Json(sub.messages()[ended].payload);
        QVERIFY2(record["outcome"].toString() == "FAIL", sub.messages()[ended].payload.constData());
        QCOMPARE(record["dut_id"].toString(), "GR-9");
        QCOMPARE(record["station_id"].toString(), "tst1");
        QCOMPARE(record["phases"].toArray().size(), 4);  // three cycles and the summary
        const QJsonObject summary = record["metadata"].toObject()["summary"].toObject();
        QCOMPARE(summary["missed_cycles"].toInt(), 1);
        QCOMPARE(summary["failed_cycle_list"].toArray().at(0).toObject()["cycle"].toInt(), 3);
        QCOMPARE(record["metadata"].toObject()["board_address"].toInt(), 1);

        int samples = 0;
        int silentAt = -1;
        for (int i = started; i < ended; ++i) {
            const MqttMessage& m = sub.messages()[i];
            samples += m.topic == "varnex/tst1/1/status";
            if (m.topic == "varnex/tst1/2/state" && m.payload == "silent")
                silentAt = i;
            QVERIFY(m.topic != "varnex/tst1/2/status");
        }
        QVERIFY2(samples > 100, qPrintable(QString::number(samples)));  // a sample every 5 ms, not every 200
        QVERIFY(silentAt >= 0);
        QVERIFY(sub.WaitFor("varnex/tst1/2/state", "answering", 3000, ended) >= 0);
        {
            MqttSubscriber late(Login("viewer"), "varnex/tst1/1/test");
            QVERIFY(late.WaitFor([&](const MqttMessage& m) { return m.retained && m.payload == sub.messages()[ended].payload; },
                                 5000) >= 0);
        }

        const int second = sub.messages().size();
        PublishMqtt(Login("ops"), {"varnex/tst1/2/command", R"({"id":"run4","command":"test","cycles":1000,"speed":1000})"});
        QVERIFY(sub.WaitFor("varnex/tst1/2/result", "\"sent\":true", 5000, second) >= 0);
        QTRY_VERIFY_WITH_TIMEOUT(sim.output().contains("board 2: GRAB"), 5000);
        // A frame from afar other than a stop would cost the test its samples.
        const std::vector<std::uint8_t> poll = protocol::EncodeCommand(2, protocol::CMD_READ_STATUS, {});
        PublishMqtt(Login("ops"), {"varnex/tst1/line/1/tx", QByteArray(reinterpret_cast<const char*>(poll.data()), 6)});
        QVERIFY(sub.WaitFor("varnex/tst1/line/1/result", "running a grip test on board 2: only estop is taken", 5000,
                            second) >= 0);
        PublishMqtt(Login("ops"), {"varnex/tst1/1/command", R"({"id":"stop1","command":"estop"})"});
        QVERIFY(sub.WaitFor("varnex/tst1/1/result", "\"sent\":true", 5000, second) >= 0);
        const int aborted = sub.WaitFor([](const MqttMessage& m) { return m.topic == "varnex/tst1/2/test"; }, 5000, second);
        QVERIFY(aborted >= 0);
        const QJsonObject abortRecord = Json(sub.messages()[aborted].payload);
        QCOMPARE(abortRecord["outcome"].toString(), "ABORTED");
        QVERIFY2(abortRecord["outcome_details"].toArray().at(0).toObject()["description"].toString().startsWith(
                     "the emergency stop was sent"),
                 sub.messages()[aborted].payload.constData());
        QTRY_VERIFY_WITH_TIMEOUT(sim.output().contains("board 1: EMERGENCY STOP") &&
                                     sim.output().contains("board 2: EMERGENCY STOP"), 3000);
    }

    // A record is retained state: a run that ends while the broker is away
    // is published when the bridge is back (the broker, without persistence,
    // kept nothing). The bridge stopped during a run stops the gripper and
    // leaves the run's record, ABORTED, before it goes offline.
    void gripTestRecordOutlivesBrokerAndBridge()
    {
        SimProcess sim(QStringLiteral("SIMBTSB"), {"--boards", "1", "--time-scale", "5"});
        BridgeProcess bridge(WriteStation({"tsb1", true, false, "SIMBTSB", "1"}));
        {
            MqttSubscriber sub(Login("ops"), "varnex/tsb1/#");
            QVERIFY(sub.WaitFor("varnex/tsb1/1/state", "answering", 10000) >= 0);
            PublishMqtt(Login("ops"), {"varnex/tsb1/1/command",
                                       R"({"id":"b1","command":"test","cycles":2,"speed":1000,"hold_ms":200,"dut":"GR-B"})"});
            QVERIFY(sub.WaitFor("varnex/tsb1/1/result", "\"sent\":true", 5000) >= 0);
        }
        m_broker->Kill();
        QTRY_VERIFY_WITH_TIMEOUT(bridge.output().contains("board 1: grip test PASS"), 10000);
        m_broker->Start();
        {
            MqttSubscriber back(Login("viewer"), "varnex/tsb1/state");
            QVERIFY2(back.WaitFor("varnex/tsb1/state", "online", 12000) >= 0, qPrintable(bridge.output()));
            MqttSubscriber late(Login("viewer"), "varnex/tsb1/1/test");
            const int at = late.WaitFor([](const MqttMessage& m) { return m.retained; }, 5000);
            QVERIFY2(at >= 0, qPrintable(bridge.output()));
            const QJsonObject record = Json(late.messages()[at].payload);
            QCOMPARE(record["outcome"].toString(), "PASS");
            QCOMPARE(record["dut_id"].toString(), "GR-B");
        }

        MqttSubscriber sub(Login("ops"), "varnex/tsb1/#");
        QVERIFY(sub.WaitFor("varnex/tsb1/state", "online", 5000) >= 0);
        const int from = sub.messages().size();
        PublishMqtt(Login("ops"), {"varnex/tsb1/1/command", R"({"id":"b2","command":"test","cycles":1000,"speed":1000})"});
        QVERIFY(sub.WaitFor("varnex/tsb1/1/result", "b2", 5000, from) >= 0);
        QTRY_VERIFY_WITH_TIMEOUT(sim.output().count("board 1: GRAB") >= 3, 5000);
        QCOMPARE(bridge.Stop(), 0);
        const int ended = sub.WaitFor([](const MqttMessage& m) { return m.topic == "varnex/tsb1/1/test"; }, 5000, from);
        QVERIFY(ended >= 0);
        const QJsonObject record = Json(sub.messages()[ended].payload);
        QCOMPARE(record["outcome"].toString(), "ABORTED");
        QVERIFY(record["outcome_details"].toArray().at(0).toObject()["description"].toString().startsWith(
            "the bridge was stopped"));
        const int offline = sub.WaitFor("varnex/tsb1/state", "offline", 5000, from);
        QVERIFY(offline > ended);
        QTRY_VERIFY_WITH_TIMEOUT(sim.output().contains("board 1: EMERGENCY STOP"), 3000);
    }

    // Killed outright, the bridge says goodbye through its last will.
    void killedBridgeLeavesOffline()
    {
        SimProcess sim(QStringLiteral("SIMBKIL"), {"--boards", "1"});
        BridgeProcess bridge(WriteStation({"kil1", false, false, "SIMBKIL", "1"}));
        {
            MqttSubscriber sub(Login("viewer"), "varnex/kil1/state");
            QVERIFY(sub.WaitFor("varnex/kil1/state", "online", 10000) >= 0);
        }
        bridge.Kill();
        MqttSubscriber late(Login("viewer"), "varnex/kil1/state");
        QVERIFY(late.WaitFor([](const MqttMessage& m) { return m.retained && m.payload == "offline"; }, 5000) >= 0);
    }

    // The line's port gone (the simulator ended) makes the boards lost, and
    // back again they answer.
    void lineLostAndBack()
    {
        auto sim = std::make_unique<SimProcess>(QStringLiteral("SIMBLIN"), QStringList{"--boards", "1,2"});
        BridgeProcess bridge(WriteStation({"lin1", false, false, "SIMBLIN"}));
        MqttSubscriber sub(Login("viewer"), "varnex/lin1/#");
        QVERIFY(sub.WaitFor("varnex/lin1/2/state", "answering", 10000) >= 0);
        int from = sub.messages().size();
        sim->Stop();
        QVERIFY(sub.WaitFor("varnex/lin1/1/state", "lost", 5000, from) >= 0);
        QVERIFY(sub.WaitFor("varnex/lin1/2/state", "lost", 5000, from) >= 0);
        from = sub.messages().size();
        sim = std::make_unique<SimProcess>(QStringLiteral("SIMBLIN"), QStringList{"--boards", "1,2"});
        QVERIFY2(sub.WaitFor("varnex/lin1/1/state", "answering", 10000, from) >= 0, qPrintable(bridge.output()));
        QVERIFY(sub.WaitFor("varnex/lin1/2/state", "answering", 5000, from) >= 0);
        QVERIFY(sub.WaitFor("varnex/lin1/2/status", "opening", 5000, from) >= 0);
    }
};

QTEST_GUILESS_MAIN(BridgeBrokerTest)
#include "tst_bridge_broker.moc"
