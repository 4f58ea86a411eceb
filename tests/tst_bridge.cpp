// The bridge's parts that decide before anything reaches a board or the
// broker: the station's file, the password file's rights, commands as they
// come from the broker, the command topics and the status JSON.

#include "bridge/BridgeConfig.h"
#include "bridge/BridgeMessages.h"
#include "bridge/CommandRequest.h"
#include "bridge/GripTests.h"
#include "bridge/LineBridge.h"
#include "mqtt/PasswordFile.h"
#include "mqtt/Topics.h"
#include "protocol/Protocol.h"

#include <QDateTime>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <vector>

namespace {

// A station file the reader accepts. Each row of refusesWhatItCannotServe changes it with one text
// replacement, so every `from` text must appear in it exactly as written. Comments follow values
// after ";" and "#". password_file is a relative name. [line2] names no poll_ms.
const QString kGoodIni = QStringLiteral(
    "[broker]\n"
    "host=broker.plant\n"
    "user=st1\n"
    "password_file=st1.pw   ; only its owner reads it\n"
    "[station]\n"
    "name=st1\n"
    "commands=true          # allowed here\n"
    "[line1]\n"
    "port=SIM1\n"
    "boards=1, 2\n"
    "poll_ms=200\n"
    "[line2]\n"
    "port=/dev/ttyUSB0\n"
    "boards=3\n");

// A command's time as senders write it, `ageMs` before `nowMs`.
QString TimeBefore(qint64 nowMs, qint64 ageMs)
{
    // A negative `ageMs` gives a time after `nowMs`; the "from a clock ahead" row passes -3000, a
    // time 3 s in the future. With Qt::UTC and ISODateWithMs the text ends in milliseconds and
    // "Z".
    return QDateTime::fromMSecsSinceEpoch(nowMs - ageMs, Qt::UTC).toString(Qt::ISODateWithMs);
}

}  // namespace

class BridgeTest : public QObject {
    Q_OBJECT

private:
    // Shared by every slot. It holds st1.pw, written once by initTestCase, and station.ini, which
    // each Read overwrites. It also holds one password file for each row of
    // passwordFileOnlyForItsOwner.
    QTemporaryDir m_dir;

    // The rights are set only after the text is written and the file closed, so a row that asks
    // for a read-only mode such as 0400 still gets its text in.
    QString WritePasswordFile(const QString& name, const QByteArray& text, QFile::Permissions permissions)
    {
        const QString path = m_dir.filePath(name);
        QFile file(path);
        file.open(QIODevice::WriteOnly | QIODevice::Truncate);
        file.write(text);
        file.close();
        file.setPermissions(permissions);
        return path;
    }

    // The file always lands in m_dir as station.ini, so a relative password_file such as st1.pw
    // resolves to the file initTestCase wrote there. A mqtt::ConfigError thrown by
    // ReadBridgeConfig passes straight to the caller.
    bridge::BridgeConfig Read(const QString& ini)
    {
        QFile file(m_dir.filePath(QStringLiteral("station.ini")));
        file.open(QIODevice::WriteOnly | QIODevice::Truncate);
        file.write(ini.toUtf8());
        file.close();
        return bridge::ReadBridgeConfig(file.fileName());
    }

private slots:
    // The shared password file is given 0600 so that the owner-only rule accepts it. Its trailing
    // newline is not part of the password: readsTheStationFile expects "s3cret".
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        WritePasswordFile(QStringLiteral("st1.pw"), "s3cret\n", QFile::ReadOwner | QFile::WriteOwner);
    }

    // Comments after values, relative file names from the file's folder,
    // the default port, each line's boards; the password from its file.
    void readsTheStationFile()
    {
        const bridge::BridgeConfig config = Read(kGoodIni);
        QCOMPARE(config.broker.host, QStringLiteral("broker.plant"));
        // The file names no port, so this is the reader's default.
        QCOMPARE(config.broker.port, 1883);
        QCOMPARE(config.broker.user, QStringLiteral("st1"));
        QCOMPARE(config.broker.password, QStringLiteral("s3cret"));
        QCOMPARE(config.station.name, QStringLiteral("st1"));
        QVERIFY(config.station.commands);
        QCOMPARE(config.lines.size(), 2);
        QCOMPARE(config.lines[0].port, QStringLiteral("SIM1"));
        QCOMPARE(config.lines[0].boards, (std::vector<int>{1, 2}));
        QCOMPARE(config.lines[0].pollMs, 200);
        // The number comes from the section name [line2].
        QCOMPARE(config.lines[1].number, 2);
        QCOMPARE(config.lines[1].boards, (std::vector<int>{3}));
        // [line2] names no poll_ms, yet it reads 200 like [line1].
        QCOMPARE(config.lines[1].pollMs, 200);
    }

    void refusesWhatItCannotServe_data()
    {
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::addColumn<QString>("error");
        // An empty error marks the one row that must be taken: without the commands line, commands
        // read as false.
        QTest::newRow("commands off unless said") << "commands=true          # allowed here\n" << ""
                                                  << "";
        QTest::newRow("unknown key") << "poll_ms=200\n" << "poll_ms=200\npoll=5\n" << "[line1] has no key poll";
        QTest::newRow("poll too slow for the silence watch") << "poll_ms=200" << "poll_ms=900"
                                                             << "poll_ms must be a whole number from 20 to 500";
        // With boards=2, [line2] names board 2, which [line1] already has, so the refusal spans
        // lines.
        QTest::newRow("board named twice") << "boards=3" << "boards=2" << "board 2 is named twice";
        QTest::newRow("broadcast is no board") << "boards=3" << "boards=255" << "boards is a list of board addresses";
        QTest::newRow("station name with a wildcard") << "name=st1" << "name=st+1" << "name is made of letters";
        QTest::newRow("password without a user") << "user=st1\n" << "" << "password_file is given without a user";
        QTest::newRow("missing password file") << "st1.pw" << "none.pw" << "none.pw does not exist";
        // A ca line makes TLS. The key comes without a cert. The next row gives cert and key but
        // no ca, which is refused for lacking TLS.
        QTest::newRow("key without cert") << "host=broker.plant\n" << "host=broker.plant\nca=ca.pem\nkey=k.pem\n"
                                          << "needs both cert and key";
        QTest::newRow("cert without TLS") << "host=broker.plant\n" << "host=broker.plant\ncert=c.pem\nkey=k.pem\n"
                                          << "needs TLS";
        QTest::newRow("unknown section") << "[line2]" << "[serial2]" << "unknown section [serial2]";
        QTest::newRow("no line") << "[line1]\nport=SIM1\nboards=1, 2\npoll_ms=200\n[line2]\nport=/dev/ttyUSB0\nboards=3\n"
                                 << "" << "no line";
        // The replacement puts "name st1" on the sixth line: [broker], host, user, password_file,
        // [station], then it.
        QTest::newRow("not key=value") << "[station]\n" << "[station]\nname st1\n" << "line 6: expected key=value";
        QTest::newRow("key given twice") << "name=st1\n" << "name=st1\nname=st2\n" << "name is given twice";
    }

    void refusesWhatItCannotServe()
    {
        QFETCH(QString, from);
        QFETCH(QString, to);
        QFETCH(QString, error);
        QString ini = kGoodIni;
        // QString::replace changes every occurrence of `from`. Each `from` appears once in
        // kGoodIni, except the "no line" row, which removes both line sections at once.
        ini.replace(from, to);
        if (error.isEmpty()) {
            QVERIFY(!Read(ini).station.commands);
            return;
        }
        try {
            Read(ini);
            // Reached only when the reader threw nothing for a file it must refuse.
            QFAIL("the file was taken");
        } catch (const mqtt::ConfigError& e) {
            // contains, not equality: each row names only the telling part of the message.
            QVERIFY2(QString::fromUtf8(e.what()).contains(error), e.what());
        }
    }

    // Only the owner may have any right to the password file.
    void passwordFileOnlyForItsOwner_data()
    {
        QTest::addColumn<int>("permissions");
        QTest::addColumn<bool>("taken");
        QTest::newRow("0600") << int(QFile::ReadOwner | QFile::WriteOwner) << true;
        QTest::newRow("0400") << int(QFile::ReadOwner) << true;
        QTest::newRow("0640") << int(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup) << false;
        QTest::newRow("0604") << int(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther) << false;
        QTest::newRow("0620") << int(QFile::ReadOwner | QFile::WriteOwner | QFile::WriteGroup) << false;
    }

    void passwordFileOnlyForItsOwner()
    {
        QFETCH(int, permissions);
        QFETCH(bool, taken);
        // The data tag names the file, such as "0640.pw", so each row writes its own file. Its
        // text checks that only the first line is kept, without its "\r", and with its inner
        // space.
        const QString path = WritePasswordFile(QLatin1String(QTest::currentDataTag()) + QStringLiteral(".pw"),
                                               "pw one\r\nsecond line\n", QFile::Permissions(permissions));
        try {
            QCOMPARE(mqtt::ReadPasswordFile(path), QStringLiteral("pw one"));
            // Reached only when ReadPasswordFile did not throw. A row expected to be refused fails
            // here.
            QVERIFY(taken);
        } catch (const mqtt::ConfigError& e) {
            QVERIFY2(!taken, e.what());
            QVERIFY(QString::fromUtf8(e.what()).contains(QStringLiteral("may be read by others")));
        }
    }

    void commandRequests_data()
    {
        // A fixed "now" keeps the time rows independent of the machine's clock.
        const qint64 now = 1'800'000'000'000;
        QTest::addColumn<qint64>("now");
        QTest::addColumn<QByteArray>("payload");
        QTest::addColumn<QString>("error");
        QTest::addColumn<int>("code");
        QTest::addColumn<QList<int>>("values");
        QTest::newRow("grab") << now << QByteArray(R"({"id":"1","command":"grab","speed":500,"force":200})") << ""
                              << int(protocol::CMD_GRAB) << QList<int>{500, 200};
        // 1500 ms old is taken here, while the "stale" row at 2500 ms is refused. The limit lies
        // between the two.
        QTest::newRow("estop, fresh time")
            << now << QStringLiteral(R"({"id":"2","command":"estop","time":"%1"})").arg(TimeBefore(now, 1500)).toUtf8()
            << "" << int(protocol::CMD_ESTOP) << QList<int>{};
        QTest::newRow("set_opening, negative min")
            << now << QByteArray(R"({"id":"3","command":"set_opening","max":1000,"min":-3000})") << ""
            << int(protocol::CMD_SET_OPENING) << QList<int>{1000, -3000};
        // Refusal rows carry code 0 and no values. The slot returns after checking the error, so
        // these columns are never compared.
        QTest::newRow("malformed JSON") << now << QByteArray(R"({"id":"4","command":)") << "malformed JSON" << 0
                                        << QList<int>{};
        QTest::newRow("not an object") << now << QByteArray(R"(["grab"])") << "one JSON object" << 0 << QList<int>{};
        QTest::newRow("no id") << now << QByteArray(R"({"command":"estop"})") << "no \"id\"" << 0 << QList<int>{};
        // The refusal lists the known commands; only its start is checked.
        QTest::newRow("unknown command") << now << QByteArray(R"({"id":"5","command":"launch"})")
                                         << "unknown command \"launch\" (known: save, grab," << 0 << QList<int>{};
        QTest::newRow("value missing") << now << QByteArray(R"({"id":"6","command":"grab","speed":500})")
                                       << "force is missing" << 0 << QList<int>{};
        // Speed has to lie in 1~1000, so 0 is refused.
        QTest::newRow("value out of range") << now << QByteArray(R"({"id":"7","command":"grab","speed":0,"force":200})")
                                            << "speed 0 is out of range 1~1000" << 0 << QList<int>{};
        QTest::newRow("value not whole") << now << QByteArray(R"({"id":"8","command":"release","speed":2.5})")
                                         << "speed must be a whole number" << 0 << QList<int>{};
        // A number written as text is refused like 2.5, so whole numbers must be JSON numbers.
        QTest::newRow("value as text") << now << QByteArray(R"({"id":"9","command":"release","speed":"500"})")
                                       << "speed must be a whole number" << 0 << QList<int>{};
        QTest::newRow("value the command does not take")
            << now << QByteArray(R"({"id":"10","command":"estop","force":1})") << "estop takes no value \"force\"" << 0
            << QList<int>{};
        QTest::newRow("min not below max") << now
                                           << QByteArray(R"({"id":"11","command":"set_opening","max":500,"min":500})")
                                           << "min must be below max" << 0 << QList<int>{};
        QTest::newRow("stale")
            << now << QStringLiteral(R"({"id":"12","command":"estop","time":"%1"})").arg(TimeBefore(now, 2500)).toUtf8()
            << "stale: sent 2500 ms ago" << 0 << QList<int>{};
        QTest::newRow("from a clock ahead")
            << now << QStringLiteral(R"({"id":"13","command":"estop","time":"%1"})").arg(TimeBefore(now, -3000)).toUtf8()
            << "ahead of the station's clock" << 0 << QList<int>{};
        QTest::newRow("time without zone") << now << QByteArray(R"({"id":"14","command":"estop","time":"yesterday"})")
                                           << "time must be UTC" << 0 << QList<int>{};
    }

    void commandRequests()
    {
        QFETCH(qint64, now);
        QFETCH(QByteArray, payload);
        QFETCH(QString, error);
        QFETCH(int, code);
        QFETCH(QList<int>, values);
        // The request holds either an error text or the code, its values and the id. `now` is in
        // ms since the epoch and is what "time" fields are checked against.
        const bridge::CommandRequest request = bridge::ReadCommandRequest(payload, now);
        if (!error.isEmpty()) {
            QVERIFY2(request.error.contains(error), qPrintable(request.error));
            return;
        }
        QVERIFY2(request.accepted(), qPrintable(request.error));
        QCOMPARE(int(request.code), code);
        // The values are copied into a QList so that QCOMPARE can compare them with the row's
        // list.
        QCOMPARE(QList<int>(request.values.begin(), request.values.end()), values);
        // The id is kept as a JSON value, a string here. Without an id it would be null; see
        // resultJson.
        QVERIFY(request.id.isString());
    }

    // A test command's plan is read as the plan file is (its fields, ranges
    // and messages), over the plan's defaults and with the default limits
    // where it names none.
    void testCommandPlan()
    {
        // The payload has no "time" field, and the request is accepted with 0 as now.
        const bridge::CommandRequest request = bridge::ReadCommandRequest(
            R"({"id":"t1","command":"test","cycles":3,"speed":800,"hold_ms":300,"dut":"GR-7",)"
            R"("limits":{"grip_time_ms":{"max":2000}}})",
            0);
        QVERIFY2(request.accepted(), qPrintable(request.error));
        QVERIFY(request.plan);
        QCOMPARE(request.id.toString(), "t1");
        QCOMPARE(request.plan->cycles, 3);
        QCOMPARE(request.plan->speed, 800);
        // The payload gives no force, so the plan keeps GripPlan's default.
        QCOMPARE(request.plan->force, griptest::GripPlan().force);
        QCOMPARE(request.plan->holdMs, 300);
        QCOMPARE(request.plan->dut, "GR-7");
        QCOMPARE(request.plan->LimitsOf(griptest::Measure::GripTime).max, 2000.0);
        // The payload's limits name only grip_time_ms. This limit is therefore the default, 180.
        QCOMPARE(request.plan->LimitsOf(griptest::Measure::HoldMinStrain).min, 180.0);
        // Only a test command carries a plan.
        QVERIFY(!bridge::ReadCommandRequest(R"({"id":"g","command":"grab","speed":500,"force":200})", 0).plan);
    }

    void testCommandRefusals_data()
    {
        QTest::addColumn<QByteArray>("payload");
        QTest::addColumn<QString>("error");
        QTest::newRow("no cycles") << QByteArray(R"({"id":"t1","command":"test","speed":800})")
                                   << "test needs \"cycles\"";
        // The plan's field is hold_ms. "hold" is refused as an unknown field.
        QTest::newRow("varnexctl's option name") << QByteArray(R"({"id":"t2","command":"test","cycles":3,"hold":300})")
                                                 << "test: unknown field \"hold\"";
        QTest::newRow("out of range") << QByteArray(R"({"id":"t3","command":"test","cycles":0})")
                                      << "test: cycles must be from 1 to 1000000";
        QTest::newRow("wrong type") << QByteArray(R"({"id":"t4","command":"test","cycles":3,"dut":7})")
                                    << "test: \"dut\" must be a text";
        QTest::newRow("limits crossed")
            << QByteArray(R"({"id":"t5","command":"test","cycles":3,"limits":{"grip_time_ms":{"min":5,"max":1}}})")
            << "test: the limits of grip_time_ms: min is above max";
        // testCommandRefusals checks against the current time, so this row builds its time from
        // the clock too: 2500 ms ago.
        QTest::newRow("stale") << QStringLiteral(R"({"id":"t6","command":"test","cycles":3,"time":"%1"})")
                                      .arg(TimeBefore(QDateTime::currentMSecsSinceEpoch(), 2500))
                                      .toUtf8()
                               << "stale: sent";
        QTest::newRow("malformed") << QByteArray(R"({"id":"t7","command":"test","cycles":)") << "malformed JSON";
    }

    void testCommandRefusals()
    {
        QFETCH(QByteArray, payload);
        QFETCH(QString, error);
        const bridge::CommandRequest request = bridge::ReadCommandRequest(payload, QDateTime::currentMSecsSinceEpoch());
        // startsWith: each test refusal begins with the row's text, "test:" or the shared request
        // errors.
        QVERIFY2(request.error.startsWith(error), qPrintable(request.error));
        // A refused test leaves no plan behind.
        QVERIFY(!request.plan);
    }

    // A test on a line whose port is not open, or once the bridge is
    // stopping, is refused before anything runs: no record.
    void testRefusedBeforeItRuns()
    {
        bridge::LineConfig config;
        config.section = QStringLiteral("line1");
        config.number = 1;
        // The port named here is never opened, so Start finds the line lost.
        config.port = QStringLiteral("NOSUCHPORT");
        config.boards = {1, 2};
        bridge::LineBridge line(config);
        bridge::GripTests tests(QStringLiteral("st1"));
        // Counts RecordReady signals to show that a refused test produced no record.
        QSignalSpy records(&tests, &bridge::GripTests::RecordReady);
        griptest::GripPlan plan;
        plan.FillDefaultLimits();
        // Start returns the refusal text; the test for board 1 never runs.
        QCOMPARE(tests.Start(line, 1, plan), "line1 is lost: its port NOSUCHPORT is not open");
        tests.Shutdown(QStringLiteral("the bridge was stopped"));
        // Once Shutdown has been called, Start refuses with the stopping message, not the lost
        // port.
        QCOMPARE(tests.Start(line, 1, plan), "the bridge is stopping");
        QCOMPARE(records.count(), 0);
        QVERIFY(tests.records().empty());
    }

    // The result carries the id as it came, or null for a command without one.
    void resultJson()
    {
        // An empty error gives "sent": true and no "error" key.
        const QJsonObject sent = QJsonDocument::fromJson(bridge::ResultJson(QStringLiteral("a7"), {})).object();
        QCOMPARE(sent, (QJsonObject{{"id", "a7"}, {"sent", true}}));
        // A command without "id" is refused; its id stays null, and the result carries that null.
        const bridge::CommandRequest noId = bridge::ReadCommandRequest(R"({"command":"estop"})", 0);
        const QJsonObject refused = QJsonDocument::fromJson(bridge::ResultJson(noId.id, noId.error)).object();
        QCOMPARE(refused, (QJsonObject{{"id", QJsonValue::Null}, {"sent", false}, {"error", noId.error}}));
    }

    void statusJson()
    {
        // Time is in ms since the epoch. The last three digits, 045, become the ".045Z" fraction.
        // The opening keeps its sign, and the three fields are written as opening, strain and
        // threshold.
        const QJsonObject status =
            QJsonDocument::fromJson(bridge::StatusJson(1'781'576'272'045, protocol::GripperStatus{-120, 4095, 200})).object();
        QCOMPARE(status, (QJsonObject{{"time", "2026-06-16T02:17:52.045Z"}, {"opening", -120}, {"strain", 4095},
                                      {"threshold", 200}}));
    }

    void commandTopics_data()
    {
        QTest::addColumn<QString>("topic");
        QTest::addColumn<int>("board");
        QTest::newRow("board 2") << "varnex/st1/2/command" << 2;
        QTest::newRow("other station") << "varnex/st2/2/command" << -1;
        QTest::newRow("result topic") << "varnex/st1/2/result" << -1;
        // A board number with a leading zero is not taken, though it would read as 2.
        QTest::newRow("leading zero") << "varnex/st1/02/command" << -1;
        QTest::newRow("deeper") << "varnex/st1/2/x/command" << -1;
        QTest::newRow("not a number") << "varnex/st1/two/command" << -1;
    }

    void commandTopics()
    {
        QFETCH(QString, topic);
        QFETCH(int, board);
        // CommandBoard yields a board only for varnex/<this station>/<number>/command. value_or
        // maps no board to -1.
        QCOMPARE(mqtt::Topics(QStringLiteral("st1")).CommandBoard(topic).value_or(-1), board);
    }
};

QTEST_GUILESS_MAIN(BridgeTest)
#include "tst_bridge.moc"
