// A gripper on another machine's serial line, worked through Debian's
// Mosquitto and varnex-bridge as through a local port: by varnexctl as its
// own process and by the console's dialog, logged in from the user's
// brokers.ini; names, logins and lines that cannot be worked are refused
// with their reason, and the bridge refuses frames it must not send.

#include "console/ControlIds.h"
#include "console/VarnexDlg.h"
#include "portlink/PortLink.h"
#include "protocol/Commands.h"
#include "serial/CommError.h"
#include "session/Session.h"
#include "support/BridgeProcess.h"
#include "support/CtlProcess.h"
#include "support/BrokerProcess.h"
#include "support/MqttSubscriber.h"
#include "support/RecordingPresenter.h"
#include "support/SimProcess.h"
#include "support/TextFile.h"

#include <QAbstractButton>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <pwd.h>
#include <unistd.h>

#include <memory>

class RemoteLineTest : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    int m_port = 0;
    std::unique_ptr<BrokerProcess> m_broker;
    std::unique_ptr<SimProcess> m_sim;
    std::unique_ptr<BridgeProcess> m_bridge;      // rem1: commands allowed, boards 1 and 2
    std::unique_ptr<SimProcess> m_quietSim;
    std::unique_ptr<BridgeProcess> m_quietBridge;  // ro1: no commands

    QString Url(const QString& rest) const { return QStringLiteral("mqtt://127.0.0.1:%1/%2").arg(m_port).arg(rest); }

    QString WriteStation(const QString& name, bool commands, const QString& sim)
    {
        const QString ini = QStringLiteral("[broker]\nhost=127.0.0.1\nport=%1\nuser=station\npassword_file=station.pw\n"
                                           "[station]\nname=%2\ncommands=%3\n[line1]\nport=%4\nboards=1,2\n")
                                .arg(m_port)
                                .arg(name, commands ? "true" : "false", sim);
        const QString path = m_dir.filePath(name + QStringLiteral(".ini"));
        WriteTextFile(path, ini);
        return path;
    }

    // The user's login for the test's broker, as the user keeps it.
    void WriteLogin(const QString& user, const QString& password)
    {
        QDir(m_dir.path()).mkpath(QStringLiteral("config/varnex"));
        WriteTextFile(m_dir.filePath("config/varnex/brokers.ini"),
                  QStringLiteral("[127.0.0.1]\nuser=%1\npassword_file=%1.pw\n").arg(user));
        WriteTextFile(m_dir.filePath("config/varnex/" + user + ".pw"), password + QLatin1Char('\n'),
                  QFile::ReadOwner | QFile::WriteOwner);
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        const QString dir = m_dir.path();
        WriteTextFile(m_dir.filePath("passwd"), {});
        for (const char* user : {"station", "ops", "viewer"}) {
            QProcess::execute("mosquitto_passwd", {"-b", m_dir.filePath("passwd"), user, QString::fromLatin1(user) + "-pw"});
        }
        WriteTextFile(m_dir.filePath("station.pw"), "station-pw\n", QFile::ReadOwner | QFile::WriteOwner);
        // The stations' bridges own their topics; ops works lines from afar;
        // viewer only looks.
        WriteTextFile(m_dir.filePath("acl"),
                  "user station\ntopic readwrite varnex/#\n"
                  "user ops\ntopic read varnex/#\ntopic write varnex/+/line/+/tx\n"
                  "user viewer\ntopic read varnex/#\n");
        m_port = FreeLocalPort();
        const passwd* me = ::getpwuid(::getuid());
        WriteTextFile(m_dir.filePath("mosquitto.conf"),
                  QStringLiteral("user %1\nallow_anonymous false\npassword_file %2/passwd\nacl_file %2/acl\n"
                                 "persistence false\nlog_dest stderr\nlistener %3 127.0.0.1\n")
                      .arg(QString::fromLocal8Bit(me->pw_name), dir)
                      .arg(m_port));
        qputenv("XDG_CONFIG_HOME", m_dir.filePath("config").toLocal8Bit());
        WriteLogin(QStringLiteral("ops"), QStringLiteral("ops-pw"));
        m_broker = std::make_unique<BrokerProcess>(m_dir.filePath("mosquitto.conf"), m_port);
        m_sim = std::make_unique<SimProcess>(QStringLiteral("SIMREM"), QStringList{"--boards", "1,2"});
        m_bridge = std::make_unique<BridgeProcess>(WriteStation(QStringLiteral("rem1"), true, QStringLiteral("SIMREM")));
        m_quietSim = std::make_unique<SimProcess>(QStringLiteral("SIMRRO"), QStringList{"--boards", "1,2"});
        m_quietBridge = std::make_unique<BridgeProcess>(WriteStation(QStringLiteral("ro1"), false, QStringLiteral("SIMRRO")));
        MqttSubscriber sub({m_port, "viewer", "viewer-pw"}, "varnex/+/line/1/state");
        for (const QString station : {"rem1", "ro1"}) {
            QVERIFY2(sub.WaitFor("varnex/" + station + "/line/1/state", "open", 10000) >= 0,
                     qPrintable(m_bridge->output() + m_quietBridge->output()));
        }
    }

    // varnexctl on a remote line: a status, a grab held, a board the line
    // does not serve refused before anything is sent, and a login the
    // broker lets read but not send.
    void varnexctlWorksARemoteLine()
    {
        const QString port = Url("rem1/1");
        CtlRun status = RunCtl({"--port", port, "--board", "2", "status"});
        QVERIFY2(status.exitCode == 0 && status.out.contains("opening"), qPrintable(status.err));
        CtlRun grab = RunCtl({"--port", port, "grab", "--speed", "800", "--force", "200", "--wait"});
        QVERIFY2(grab.exitCode == 0 && grab.out.contains("held"), qPrintable(grab.out + grab.err));
        QTRY_VERIFY_WITH_TIMEOUT(m_sim->output().contains("board 1: GRAB speed 800 force 200"), 5000);
        CtlRun other = RunCtl({"--port", port, "--board", "9", "status"});
        QCOMPARE(other.exitCode, 5);
        QVERIFY2(other.err.contains("board 9 is not on this line"), qPrintable(other.err));

        // Every stop of a command that only sends reaches the board, though
        // the program ends right after sending it.
        const int stopsBefore = m_sim->output().count("board 2: EMERGENCY STOP");
        for (int i = 0; i < 10; ++i)
            QCOMPARE(RunCtl({"--port", port, "--board", "2", "estop"}).exitCode, 0);
        QTRY_COMPARE_WITH_TIMEOUT(m_sim->output().count("board 2: EMERGENCY STOP") - stopsBefore, 10, 5000);

        // A login that may look but not command: the broker's refusal of
        // the frame is told, also to a command that only sends, not waited
        // out as a silent board.
        WriteLogin(QStringLiteral("viewer"), QStringLiteral("viewer-pw"));
        const CtlRun denied[] = {RunCtl({"--port", port, "status"}), RunCtl({"--port", port, "estop"})};
        WriteLogin(QStringLiteral("ops"), QStringLiteral("ops-pw"));
        for (const CtlRun& run : denied) {
            QCOMPARE(run.exitCode, 5);
            QVERIFY2(run.err.contains("refuses this login's frames"), qPrintable(run.err));
        }
    }

    // Each reading answers a request of the program's own: the bridge
    // leaves the board to it meanwhile, so no reply to the bridge's polls is
    // taken for an answer. (Taken, they came early, between the program's
    // requests, and left the readings behind the board.)
    void watchReadsOneReplyARequest()
    {
        const CtlRun watch = RunCtl({"--port", Url("rem1/1"), "--board", "2", "status", "--watch", "--interval", "200",
                                     "--count", "8", "--format", "csv"});
        QCOMPARE(watch.exitCode, 0);
        const QStringList rows = watch.out.trimmed().split('\n');
        QCOMPARE(rows.size(), 9);  // the header and 8 readings
        // Requests go on a fixed beat from the first; a reply that comes late
        // (the machine busy) shortens the gap after it, once.
        int shortGaps = 0;
        for (int i = 2; i < rows.size(); ++i) {
            const double gapMs = rows[i].section(',', 1, 1).toDouble() - rows[i - 1].section(',', 1, 1).toDouble();
            shortGaps += gapMs < 100;
        }
        QVERIFY2(shortGaps <= 1, qPrintable(watch.out));
    }

    // Every way an opening can fail says why, and shows no password typed
    // into the name.
    void refusedOpenings_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("reason");
        QTest::newRow("malformed") << QStringLiteral("mqtt://127.0.0.1/rem1") << "not a remote line";
        QTest::newRow("credentials") << QStringLiteral("mqtt://ops:s3cr-pw@127.0.0.1/rem1/1") << "credentials are not taken";
        QTest::newRow("credentials with / and @")
            << QStringLiteral("mqtt://ops:s3cr/t@x@127.0.0.1/rem1/1") << "credentials are not taken";
        QTest::newRow("no broker") << QStringLiteral("mqtt://127.0.0.1:%1/rem1/1").arg(FreeLocalPort()) << "not reached";
        QTest::newRow("no station") << Url("nost/1") << "no bridge of station nost";
        QTest::newRow("no line") << Url("rem1/3") << "station rem1 has no line 3";
        QTest::newRow("no commands") << Url("ro1/1") << "station ro1 takes no commands";
    }
    void refusedOpenings()
    {
        QFETCH(QString, name);
        QFETCH(QString, reason);
        gripper::PortLink link;
        QSignalSpy refused(&link, &gripper::Link::Refused);
        try {
            link.Open({name, name});
            QFAIL("opened");
        } catch (const serial::CommError& error) {
            QVERIFY2(error.description().contains(reason), qPrintable(error.description()));
            QVERIFY2(!error.description().contains("s3cr"), qPrintable(error.description()));
        }
        QCOMPARE(refused.size(), 1);
        QVERIFY(!link.isOpen());
    }

    void wrongPasswordRefused()
    {
        WriteLogin(QStringLiteral("ops"), QStringLiteral("not-the-pw"));
        gripper::PortLink link;
        const QString name = Url("rem1/1");
        bool refused = false;
        try {
            link.Open({name, name});
        } catch (const serial::CommError& error) {
            refused = error.description().contains("refused the connection");
        }
        WriteLogin(QStringLiteral("ops"), QStringLiteral("ops-pw"));
        QVERIFY(refused);
    }

    // Frames on a line's tx topic that are not whole, right, for the line's
    // boards and live are refused on the line's result topic.
    void bridgeRefusesBadFrames_data()
    {
        QTest::addColumn<QByteArray>("frame");
        QTest::addColumn<bool>("retain");
        QTest::addColumn<QString>("error");
        const auto status = [](int board) {
            const std::vector<std::uint8_t> f = protocol::EncodeCommand(board, protocol::CMD_READ_STATUS, {});
            return QByteArray(reinterpret_cast<const char*>(f.data()), static_cast<qsizetype>(f.size()));
        };
        QByteArray badSum = status(1);
        badSum[badSum.size() - 1] = char(badSum.back() + 1);
        QTest::newRow("checksum") << badSum << false << "wrong checksum";
        QTest::newRow("other board") << status(7) << false << "board 7 is not on this line";
        QTest::newRow("broadcast") << status(255) << false << "board 255 is not on this line";
        QTest::newRow("cut short") << status(1).left(4) << false << "no whole command frame";
        QTest::newRow("retained") << status(1) << true << "a retained frame is refused";
    }
    void bridgeRefusesBadFrames()
    {
        QFETCH(QByteArray, frame);
        QFETCH(bool, retain);
        QFETCH(QString, error);
        // The line's retained state coming shows the subscription stands.
        MqttSubscriber sub({m_port, "viewer", "viewer-pw"}, "varnex/rem1/line/1/#");
        QVERIFY(sub.WaitFor("varnex/rem1/line/1/state", "open", 5000) >= 0);
        MqttPublish publish{"varnex/rem1/line/1/tx", frame, retain};
        QVERIFY(PublishMqtt({m_port, "ops", "ops-pw"}, publish));
        const int at = sub.WaitFor(
            [](const MqttMessage& m) { return m.topic == "varnex/rem1/line/1/result" && !m.retained; }, 5000);
        QVERIFY(at >= 0);
        const QJsonObject result = QJsonDocument::fromJson(sub.messages()[at].payload).object();
        QCOMPARE(result["sent"].toBool(true), false);
        QVERIFY2(result["error"].toString().contains(error), qPrintable(result["error"].toString()));
        if (retain)  // clears the retained frame again
            QVERIFY(PublishMqtt({m_port, "ops", "ops-pw"}, {"varnex/rem1/line/1/tx", {}, true}));
    }

    // The console on a remote line as on a port: opened from the port field,
    // polling fills the fields and the log, the broker going away is a lost
    // port awaited in the title, and its return resumes polling.
    void consoleWorksARemoteLine()
    {
        RecordingPresenter boxes;
        gripper::PortLink link;
        gripper::Session session(link);
        console::CMainDlg dlg(session, nullptr, &boxes);
        const auto click = [&](int id) { qobject_cast<QAbstractButton*>(dlg.GetDlgItem(id))->click(); };
        dlg.SetDlgItemText(console::IDC_PORT, Url("rem1/1"));
        click(console::IDC_OPEN_PORT);
        QVERIFY2(dlg.GetDlgItemText(console::IDC_OPEN_PORT) == QStringLiteral("关闭串口"), qPrintable(boxes.texts().join('|')));
        click(console::IDC_DISPLAY);
        click(console::IDC_POLL);
        QVERIFY(QTest::qWaitFor([&] { return !dlg.GetDlgItemText(console::IDC_OPENING).isEmpty(); }, 5000));
        QVERIFY(!dlg.GetDlgItemText(console::IDC_RX_LOG).isEmpty());

        m_broker->Kill();
        QVERIFY(QTest::qWaitFor([&] { return dlg.windowTitle().contains(QStringLiteral("等待重新连接")); }, 5000));
        QVERIFY(boxes.texts().join('|').contains("the broker connection was lost"));
        m_broker->Start();
        QVERIFY(QTest::qWaitFor([&] { return !dlg.windowTitle().contains(QStringLiteral("等待重新连接")); }, 15000));
        dlg.SetDlgItemText(console::IDC_OPENING, {});
        QVERIFY(QTest::qWaitFor([&] { return !dlg.GetDlgItemText(console::IDC_OPENING).isEmpty(); }, 5000));
        click(console::IDC_OPEN_PORT);
        QCOMPARE(dlg.GetDlgItemText(console::IDC_OPEN_PORT), QStringLiteral("打开串口"));
    }

    // A frame sent as the broker hangs and then dies is gone with that
    // connection: it is never sent again once the line is back, seconds
    // late.
    void frameNeverSentLateAfterAnOutage()
    {
        gripper::PortLink link;
        const QString name = Url("rem1/1");
        link.Open({name, name});
        QSignalSpy back(&link, &gripper::Link::Back);
        m_broker->Freeze();
        const std::vector<std::uint8_t> grab = protocol::EncodeCommand(1, protocol::CMD_GRAB, {777, 111});
        const QByteArray frame(reinterpret_cast<const char*>(grab.data()), static_cast<qsizetype>(grab.size()));
        link.Send(frame);
        m_broker->Kill();
        m_broker->Start();
        MqttSubscriber tx({m_port, "viewer", "viewer-pw"}, "varnex/rem1/line/1/tx");
        QVERIFY(back.wait(15000));
        QTest::qWait(1000);
        for (const MqttMessage& m : tx.messages())
            QVERIFY(m.payload != frame);
        QVERIFY(!m_sim->output().contains("GRAB speed 777 force 111"));
    }

    void cleanupTestCase()
    {
        m_bridge.reset();
        m_quietBridge.reset();
        m_sim.reset();
        m_quietSim.reset();
        m_broker.reset();
    }
};

QTEST_MAIN(RemoteLineTest)
#include "tst_remote_line.moc"
