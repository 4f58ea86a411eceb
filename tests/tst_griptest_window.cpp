// The grip-test window beside the console, against the simulated gripper
// over its real pty: a test run from the window's buttons as a technician
// runs it, its verdict, cycles and report, and the stop from the console.

#include "app/ConsoleAttachments.h"
#include "console/ControlIds.h"
#include "gripwin/CycleTable.h"
#include "gripwin/GripTestWindow.h"
#include "gripwin/PlanForm.h"
#include "support/ConsoleHarness.h"
#include "support/SimProcess.h"

#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>

using namespace console;

namespace {

// The one port name shared by the simulator and the console's port field.
const QString kPort = QStringLiteral("SIMW");

// The console on the simulator's port, the grip-test window beside it
// (its report saved into a folder of the test's), a short plan filled in.
struct Bench {
    // Members are built in declaration order: simulator, console, report folder, then window. The
    // window is handed the console's session, dialog and message boxes, and a folder callback that
    // always answers with the test's temporary folder.
    explicit Bench(const QStringList& simOptions = {})
        : sim(kPort, simOptions),
          window(new gripwin::GripTestWindow(console.session(), &console.dlg(), console.boxes(),
                                             [this](QWidget*) { return reports.path(); }))
    {
        // The port is opened from the console, as a technician would, before the window is shown.
        console.SetText(IDC_PORT, kPort);
        console.Click(IDC_OPEN_PORT);
        window->show();
        // The spin boxes are addressed by their position among the form's children, and positions
        // 0, 3 and 4 hold cycles, hold and pause. Reordering the form's boxes would set the wrong
        // fields.
        SetCount(0, 4);  // cycles
        SetCount(3, 100);  // hold ms
        SetCount(4, 50);  // pause ms
    }
    void SetCount(int index, int value) { window->planForm().findChildren<QSpinBox*>().at(index)->setValue(value); }
    QPushButton* Button(const QString& text)
    {
        for (QPushButton* button : window->findChildren<QPushButton*>()) {
            if (button->text() == text)
                return button;
        }
        // qFatal ends the whole test process when no button carries that text.
        qFatal("no button %s", qPrintable(text));
    }
    QTableWidget* Cycles() { return window->findChild<gripwin::CycleTable*>(); }
    // A run must exist and no longer be testing; before the first start run() is empty, so this
    // stays false.
    bool Finished() { return window->run() && !window->testing(); }

    SimProcess sim;
    ConsoleHarness console;
    QTemporaryDir reports;
    gripwin::GripTestWindow* window;  // the console's
};

constexpr int kRunMs = 30000;

}  // namespace

class GripTestWindowTest : public QObject {
    Q_OBJECT

private slots:
    void goodGripperPassesAndItsReportIsSaved()
    {
        // The simulator runs with a time scale of 5.
        Bench bench({QStringLiteral("--time-scale"), QStringLiteral("5")});
        bench.Button(QStringLiteral("开始测试"))->click();
        // The start button stays disabled for as long as the test runs.
        QVERIFY(!bench.Button(QStringLiteral("开始测试"))->isEnabled());
        QTRY_VERIFY_WITH_TIMEOUT(bench.Finished(), kRunMs);
        QCOMPARE(bench.window->verdictText(), QStringLiteral("合格"));
        QCOMPARE(bench.Cycles()->rowCount(), 4);
        // The simulator prints one "GRAB speed" line per grab, so four lines means four cycles
        // were really driven.
        QCOMPARE(bench.sim.output().count(QStringLiteral("GRAB speed")), 4);

        QPushButton* save = bench.Button(QStringLiteral("保存报告"));
        QVERIFY(save->isEnabled());
        save->click();
        const QStringList saved = QDir(bench.reports.path()).entryList(QDir::Files, QDir::Name);
        // Exactly three files, one each of CSV, HTML and JSON.
        QCOMPARE(saved.size(), 3);
        for (const QString& suffix : {QStringLiteral(".csv"), QStringLiteral(".html"), QStringLiteral(".json")})
            QVERIFY2(saved.filter(suffix).size() == 1, qPrintable(saved.join(' ')));
        // Saving shows exactly one message, the saved-to confirmation.
        QCOMPARE(bench.console.boxes().texts().size(), 1);
        QVERIFY(bench.console.boxes().texts()[0].startsWith(QStringLiteral("报告已保存到")));
    }

    void windowMenuOpensTheWindowOnce()
    {
        ConsoleHarness console;
        app::ConsoleAttachments attachments(console.session(), console.dlg(), &console.boxes());
        QVERIFY(!attachments.gripTest());
        attachments.OpenGripTest();
        gripwin::GripTestWindow* window = attachments.gripTest();
        QVERIFY(window && window->isVisible());
        QCOMPARE(window->windowTitle(), QStringLiteral("夹持测试"));
        // A second open reuses the window it already made instead of building another.
        attachments.OpenGripTest();
        QCOMPARE(attachments.gripTest(), window);
    }

    void missedPartsFailAndNameTheirCycles()
    {
        // With a miss every second grab, cycles 2 and 4 fail. Those are rows 1 and 3, where `row %
        // 2` is nonzero.
        Bench bench({QStringLiteral("--time-scale"), QStringLiteral("5"), QStringLiteral("--miss-every"),
                     QStringLiteral("2")});
        bench.Button(QStringLiteral("开始测试"))->click();
        QTRY_VERIFY_WITH_TIMEOUT(bench.Finished(), kRunMs);
        QCOMPARE(bench.window->verdictText(), QStringLiteral("不合格"));
        QTableWidget* cycles = bench.Cycles();
        QCOMPARE(cycles->rowCount(), 4);
        for (int row = 0; row < 4; ++row)
            QCOMPARE(cycles->item(row, 1)->text(), row % 2 ? QStringLiteral("不合格") : QStringLiteral("合格"));
        const QString reasons = bench.window->findChild<QLabel*>(QStringLiteral("reasons"))->text();
        // The reasons label names both failed cycles in a single phrase.
        QVERIFY2(reasons.contains(QStringLiteral("第 2、4 次")), qPrintable(reasons));
    }

    void everyStopAbortsTheTestWithTheStopFrame_data()
    {
        QTest::addColumn<QString>("stop");
        QTest::newRow("停止测试") << "window";
        QTest::newRow("急停 in the console") << "console";
        QTest::newRow("F12 in the test window") << "f12";
    }
    void everyStopAbortsTheTestWithTheStopFrame()
    {
        QFETCH(QString, stop);
        Bench bench;
        bench.Button(QStringLiteral("开始测试"))->click();
        // Waiting for the first grab to reach the simulator makes sure the stop lands mid-run, not
        // before the run has begun.
        QTRY_VERIFY_WITH_TIMEOUT(bench.sim.output().contains(QStringLiteral("GRAB speed")), kRunMs);
        if (stop == QLatin1String("window"))
            bench.Button(QStringLiteral("停止测试"))->click();
        else if (stop == QLatin1String("console"))
            bench.console.Click(IDC_ESTOP);
        else
            QTest::keyClick(bench.window->windowHandle(), Qt::Key_F12);
        QTRY_VERIFY_WITH_TIMEOUT(bench.Finished(), 5000);
        QCOMPARE(bench.window->verdictText(), QStringLiteral("已中止"));
        // However the stop is given, the stop frame must reach the simulator.
        QTRY_VERIFY_WITH_TIMEOUT(bench.sim.output().contains(QStringLiteral("EMERGENCY STOP")), 5000);
        // Once stopped, the test can be started again.
        QVERIFY(bench.Button(QStringLiteral("开始测试"))->isEnabled());
    }

    void testStartsOnlyOnAnOpenPortAndOneBoard_data()
    {
        QTest::addColumn<bool>("closePort");
        QTest::addColumn<QString>("board");
        QTest::addColumn<QString>("message");
        QTest::newRow("port closed") << true << "1" << "请先在主窗口打开串口，再开始测试。";
        QTest::newRow("broadcast")
            << false << "255" << "夹持测试需要一块电路板的地址：请在主窗口的电路板号中输入 1 至 254。";
        QTest::newRow("no number")
            << false << "abc" << "夹持测试需要一块电路板的地址：请在主窗口的电路板号中输入 1 至 254。";
    }
    void testStartsOnlyOnAnOpenPortAndOneBoard()
    {
        QFETCH(bool, closePort);
        QFETCH(QString, board);
        QFETCH(QString, message);
        Bench bench;
        // A second click on the open button closes the port that Bench opened.
        if (closePort)
            bench.console.Click(IDC_OPEN_PORT);
        // 255 and text that is not a number are both refused with the same message; only 1 to 254
        // is accepted.
        bench.console.SetText(IDC_BOARD_ID, board);
        bench.Button(QStringLiteral("开始测试"))->click();
        QCOMPARE(bench.console.boxes().texts(), QStringList{message});
        // A refused start creates no run and sends nothing to the gripper.
        QVERIFY(!bench.window->run());
        QVERIFY(!bench.sim.output().contains(QStringLiteral("GRAB")));
    }
};

QTEST_MAIN(GripTestWindowTest)
#include "tst_griptest_window.moc"
