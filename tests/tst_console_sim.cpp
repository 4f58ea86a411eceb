// The whole console against the simulated board, over the real pty it
// publishes: what an operator does at the bench, and what the fields show.

#include "ConsoleHarness.h"
#include "ControlIds.h"
#include "SimProcess.h"

#include <QComboBox>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTest>

namespace {

const QString kPort = QStringLiteral("SIMT");

// Reads a field every 50 ms for `ms` and returns what it showed.
QList<int> Sample(ConsoleHarness& h, int id, int ms)
{
    QList<int> values;
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < ms) {
        QTest::qWait(50);
        const QString text = h.Text(id);
        if (!text.isEmpty())
            values.append(text.toInt());
    }
    return values;
}

void OpenSimPort(ConsoleHarness& h)
{
    h.SetText(IDC_PORT, kPort);
    h.Click(IDC_OPEN_PORT);
    QCOMPARE(h.Text(IDC_OPEN_PORT), QStringLiteral("关闭串口"));
}

}  // namespace

class ConsoleSimTest : public QObject {
    Q_OBJECT

private slots:
    void simulatedPortIsListedAndRemovedWhenTheSimulatorStops()
    {
        SimProcess sim(kPort);
        {
            ConsoleHarness h;
            auto* ports = qobject_cast<QComboBox*>(h.dlg().GetDlgItem(IDC_PORT));
            QVERIFY(ports->findText(kPort) >= 0);
        }
        QCOMPARE(sim.Stop(), 0);
        QVERIFY(!QFileInfo::exists(sim.linkPath()));
        QVERIFY2(sim.output().contains(QStringLiteral("stopped")), qPrintable(sim.output()));
    }

    void grabWhilePollingShowsTheOpeningFallAndTheStrainRise()
    {
        SimProcess sim(kPort);
        ConsoleHarness h;
        OpenSimPort(h);
        h.Click(IDC_POLL);
        h.Click(IDC_GRAB);
        const QList<int> openings = Sample(h, IDC_OPENING, 2200);
        h.Click(IDC_POLL);
        QVERIFY2(openings.size() >= 8, qPrintable(QString::number(openings.size())));
        for (int i = 1; i < openings.size(); ++i)
            QVERIFY(openings[i] <= openings[i - 1]);
        QVERIFY(openings.first() > 300);
        QCOMPARE(openings.last(), 300);
        QCOMPARE(h.Text(IDC_STRAIN), QStringLiteral("200"));
        QCOMPARE(h.Text(IDC_STRAIN_LIMIT), QStringLiteral("200"));
        QVERIFY2(sim.output().contains(QStringLiteral("GRAB speed 500 force 200")), qPrintable(sim.output()));
    }

    void emergencyStopFreezesTheOpening()
    {
        SimProcess sim(kPort);
        ConsoleHarness h;
        OpenSimPort(h);
        h.SetText(IDC_SPEED, QStringLiteral("200"));
        h.Click(IDC_GRAB);
        QTest::qWait(600);
        h.Click(IDC_ESTOP);
        h.Click(IDC_POLL);
        const QList<int> openings = Sample(h, IDC_OPENING, 800);
        h.Click(IDC_POLL);
        QVERIFY(!openings.isEmpty());
        QVERIFY(openings.first() < 1000 && openings.first() > 300);
        QCOMPARE(openings.last(), openings.first());
    }

    void limitsRoundTripThroughTheFields()
    {
        SimProcess sim(kPort);
        ConsoleHarness h;
        OpenSimPort(h);
        h.SetText(IDC_OPEN_MAX, QStringLiteral("900"));
        h.SetText(IDC_OPEN_MIN, QStringLiteral("-100"));
        h.Click(IDC_SET_OPENING);
        h.SetText(IDC_OPEN_MAX, QString());
        h.SetText(IDC_OPEN_MIN, QString());
        QTest::qWait(100);
        h.Click(IDC_READ_OPENING);
        QTRY_COMPARE(h.Text(IDC_OPEN_MAX), QStringLiteral("900"));
        QCOMPARE(h.Text(IDC_OPEN_MIN), QStringLiteral("-100"));
    }

    void broadcastIsObeyedButNotAnswered()
    {
        SimProcess sim(kPort);
        ConsoleHarness h;
        OpenSimPort(h);
        h.SetText(IDC_BOARD_ID, QStringLiteral("255"));
        h.Click(IDC_READ_OPENING);
        QTest::qWait(300);
        QCOMPARE(h.Text(IDC_OPEN_MAX), QString());
        QVERIFY2(sim.output().contains(QStringLiteral("READ LIMITS")), qPrintable(sim.output()));
        h.SetText(IDC_BOARD_ID, QStringLiteral("1"));
        h.Click(IDC_READ_OPENING);
        QTRY_COMPARE(h.Text(IDC_OPEN_MAX), QStringLiteral("1000"));
    }

    void boardsOnOneLineAnswerForThemselves()
    {
        SimProcess sim(kPort, {"--boards", "1,2"});
        ConsoleHarness h;
        OpenSimPort(h);
        // Limits set for all boards at once, then read back from board 2 only.
        h.SetText(IDC_BOARD_ID, QStringLiteral("255"));
        h.SetText(IDC_OPEN_MAX, QStringLiteral("700"));
        h.SetText(IDC_OPEN_MIN, QStringLiteral("100"));
        h.Click(IDC_SET_OPENING);
        h.SetText(IDC_BOARD_ID, QStringLiteral("2"));
        h.SetText(IDC_OPEN_MAX, QString());
        h.Click(IDC_READ_OPENING);
        QTRY_COMPARE(h.Text(IDC_OPEN_MAX), QStringLiteral("700"));
        QTRY_COMPARE(sim.output().count(QStringLiteral("SET LIMITS max 700 min 100")), 2);
        QCOMPARE(sim.output().count(QStringLiteral("READ LIMITS")), 1);
        h.SetText(IDC_BOARD_ID, QStringLiteral("1"));
        h.Click(IDC_READ_OPENING);
    }

    void floodModeKeepsTheConsoleFed()
    {
        SimProcess sim(kPort, {"--flood", "--quiet"});
        ConsoleHarness h;
        OpenSimPort(h);
        h.Click(IDC_READ_OPENING);  // replies from board 1 are taken from now on
        h.Click(IDC_DISPLAY);
        QTest::qWait(500);
        h.Click(IDC_DISPLAY);
        QVERIFY2(h.dlg().logText().size() > 30000, qPrintable(QString::number(h.dlg().logText().size())));
        QCOMPARE(h.Text(IDC_OPENING), QStringLiteral("1000"));
        QCOMPARE(h.Text(IDC_STRAIN_LIMIT), QStringLiteral("200"));
    }

    void faultyLineStillShowsOnlyGoodValues()
    {
        SimProcess sim(kPort, {"--bad-checksum-every", "2", "--split", "--noise", "7"});
        ConsoleHarness h;
        OpenSimPort(h);
        h.SetText(IDC_OPEN_MAX, QStringLiteral("900"));
        h.SetText(IDC_OPEN_MIN, QStringLiteral("-100"));
        h.Click(IDC_SET_OPENING);
        QTest::qWait(100);
        int shown = 0;
        for (int i = 0; i < 8; ++i) {
            h.SetText(IDC_OPEN_MAX, QString());
            h.SetText(IDC_OPEN_MIN, QString());
            h.Click(IDC_READ_OPENING);
            QTest::qWait(120);
            const QStringList fields{h.Text(IDC_OPEN_MAX), h.Text(IDC_OPEN_MIN)};
            if (fields == QStringList{"900", "-100"})
                ++shown;
            else
                QCOMPARE(fields, (QStringList{"", ""}));
        }
        // Every second reply is spoiled: about half get through, none wrong.
        QVERIFY2(shown >= 3 && shown <= 5, qPrintable(QString::number(shown)));
    }
};

QTEST_MAIN(ConsoleSimTest)
#include "tst_console_sim.moc"
