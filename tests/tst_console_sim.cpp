// The whole console against the simulated board, over the real pty it
// publishes: what an operator does at the bench, and what the fields show.

#include "support/ConsoleHarness.h"
#include "console/ControlIds.h"
#include "support/SimProcess.h"

#include <QComboBox>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTest>

using namespace console;

namespace {

const QString kPort = QStringLiteral("SIMT");

// Reads a field every 50 ms until it shows `last` (at most 10 s) and
// returns what it showed on the way.
QList<int> SampleUntil(ConsoleHarness& h, int id, int last)
{
    QList<int> values;
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 10000 && (values.isEmpty() || values.last() != last)) {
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
        const QList<int> openings = SampleUntil(h, IDC_OPENING, 300);
        // The jaw has met the object; the strain rises to the threshold.
        QTRY_COMPARE_WITH_TIMEOUT(h.Text(IDC_STRAIN), QStringLiteral("200"), 10000);
        h.Click(IDC_POLL);
        QVERIFY2(openings.size() >= 3, qPrintable(QString::number(openings.size())));
        for (int i = 1; i < openings.size(); ++i)
            QVERIFY(openings[i] <= openings[i - 1]);
        QVERIFY(openings.first() > 300);
        QCOMPARE(openings.last(), 300);
        QCOMPARE(h.Text(IDC_STRAIN_LIMIT), QStringLiteral("200"));
        QVERIFY2(sim.output().contains(QStringLiteral("GRAB speed 500 force 200")), qPrintable(sim.output()));
    }

    void emergencyStopFreezesTheOpening()
    {
        SimProcess sim(kPort);
        ConsoleHarness h;
        OpenSimPort(h);
        h.SetText(IDC_SPEED, QStringLiteral("200"));
        h.Click(IDC_POLL);
        h.Click(IDC_GRAB);
        QTRY_VERIFY_WITH_TIMEOUT(!h.Text(IDC_OPENING).isEmpty() && h.Text(IDC_OPENING).toInt() < 950, 10000);
        h.Click(IDC_ESTOP);
        QTRY_VERIFY_WITH_TIMEOUT(sim.output().contains(QStringLiteral("EMERGENCY STOP")), 5000);
        // Every reply from a little after the stop shows the same opening.
        QTest::qWait(250);
        const int stoppedAt = h.Text(IDC_OPENING).toInt();
        QVERIFY(stoppedAt < 950 && stoppedAt > 300);
        for (int i = 0; i < 4; ++i) {
            QTest::qWait(200);
            QCOMPARE(h.Text(IDC_OPENING).toInt(), stoppedAt);
        }
        h.Click(IDC_POLL);
    }

    void limitsRoundTripThroughTheFields()
    {
        SimProcess sim(kPort);
        ConsoleHarness h;
        OpenSimPort(h);
        h.SetText(IDC_OPEN_MAX, QStringLiteral("900"));
        h.SetText(IDC_OPEN_MIN, QStringLiteral("-100"));
        h.Click(IDC_SET_OPENING);
        QTRY_VERIFY_WITH_TIMEOUT(sim.output().contains(QStringLiteral("SET LIMITS max 900 min -100")), 5000);
        h.SetText(IDC_OPEN_MAX, QString());
        h.SetText(IDC_OPEN_MIN, QString());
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
        QTRY_VERIFY_WITH_TIMEOUT(sim.output().contains(QStringLiteral("READ LIMITS")), 5000);
        QTest::qWait(100);
        QCOMPARE(h.Text(IDC_OPEN_MAX), QString());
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
        QTRY_VERIFY_WITH_TIMEOUT(h.dlg().logText().size() > 30000, 10000);
        h.Click(IDC_DISPLAY);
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
        QTRY_VERIFY_WITH_TIMEOUT(sim.output().contains(QStringLiteral("SET LIMITS")), 5000);
        QTest::qWait(100);
        int shown = 0;
        for (int i = 0; i < 8; ++i) {
            h.SetText(IDC_OPEN_MAX, QString());
            h.SetText(IDC_OPEN_MIN, QString());
            h.Click(IDC_READ_OPENING);
            // The board has answered; a good answer shows soon after.
            QTRY_COMPARE_WITH_TIMEOUT(sim.output().count(QStringLiteral("READ LIMITS")), i + 1, 5000);
            // A spoiled answer never shows: what the fields hold is checked below either way.
            static_cast<void>(QTest::qWaitFor([&] { return !h.Text(IDC_OPEN_MAX).isEmpty(); }, 150));
            const QStringList fields{h.Text(IDC_OPEN_MAX), h.Text(IDC_OPEN_MIN)};
            if (fields == QStringList{"900", "-100"})
                ++shown;
            else
                QCOMPARE(fields, (QStringList{"", ""}));
        }
        // Every second reply is spoiled: about half get through, none wrong.
        QVERIFY2(shown >= 3 && shown <= 5, qPrintable(QString::number(shown)));
    }

    // Every second reply cut short on the line, and noise full of header
    // bytes before each: every whole reply is still shown, and nothing else.
    void cutRepliesAndHeaderNoiseCostOnlyThemselves()
    {
        SimProcess sim(kPort, {"--cut-every", "2", "--noise", "8", "--header-noise"});
        ConsoleHarness h;
        OpenSimPort(h);
        h.SetText(IDC_OPEN_MAX, QStringLiteral("900"));
        h.SetText(IDC_OPEN_MIN, QStringLiteral("-100"));
        h.Click(IDC_SET_OPENING);
        QTRY_VERIFY_WITH_TIMEOUT(sim.output().contains(QStringLiteral("SET LIMITS")), 5000);
        QTest::qWait(100);
        QStringList seen;
        for (int i = 0; i < 8; ++i) {
            h.SetText(IDC_OPEN_MAX, QString());
            h.SetText(IDC_OPEN_MIN, QString());
            h.Click(IDC_READ_OPENING);
            QTRY_COMPARE_WITH_TIMEOUT(sim.output().count(QStringLiteral("READ LIMITS")), i + 1, 5000);
            // The set's echo was the first reply: the reads' replies 2, 4, ...
            // are cut, 3, 5, ... whole.
            const bool whole = i % 2 == 1;
            if (whole)
                QTRY_COMPARE_WITH_TIMEOUT(h.Text(IDC_OPEN_MAX), QStringLiteral("900"), 5000);
            else
                QTest::qWait(150);
            seen << h.Text(IDC_OPEN_MAX) + QLatin1Char('/') + h.Text(IDC_OPEN_MIN);
        }
        QCOMPARE(seen, (QStringList{"/", "900/-100", "/", "900/-100", "/", "900/-100", "/", "900/-100"}));
    }
};

QTEST_MAIN(ConsoleSimTest)
#include "tst_console_sim.moc"
