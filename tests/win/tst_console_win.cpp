// The console on Windows as the application assembles it, the dialog over
// the serial link, against the ports with_com_ports.py maps: the Linux
// simulator on COM5, a silent port on COM6, no port on COM42.

#include "console/ControlIds.h"
#include "console/VarnexDlg.h"
#include "link/SerialLink.h"
#include "session/Session.h"
#include "support/RecordingPresenter.h"

#include <QAbstractButton>
#include <QTest>

using namespace console;

// Drives the real dialog, built on a serial link and a session, through its controls and reads
// back what it shows: field texts, the window title and the boxes a recording presenter captured
// instead of displaying. Each test builds a fresh Console. Its members are declared in dependency
// order, so the dialog is constructed last and destroyed first. Opening a port means typing its
// name into the port field and clicking the open button, whose label then tells whether the port
// is open.
class ConsoleOnWindowsTest : public QObject {
    Q_OBJECT

    struct Console {
        // Records each box the dialog would show, so tests read shown and texts() instead of
        // waiting on a modal window.
        RecordingPresenter boxes;
        gripper::SerialLink link;
        // Members initialise in declaration order, so link is already constructed when the session
        // is built from it; reordering these lines would break that.
        gripper::Session session{link};
        CMainDlg dlg{session, nullptr, &boxes};

        // Goes through click() so the dialog's own button handling runs, as a user's click would.
        void Click(int id) { qobject_cast<QAbstractButton*>(dlg.GetDlgItem(id))->click(); }
        QString Text(int id) { return dlg.GetDlgItemText(id); }

        void Open(const QString& port)
        {
            // The field is set before the click so the open handler reads the typed name; a null
            // QString leaves the field empty, as in the "empty" row.
            dlg.SetDlgItemText(IDC_PORT, port);
            Click(IDC_OPEN_PORT);
        }
    };

private slots:
    void pollingShowsTheBoardsValues()
    {
        Console c;
        c.Open(QStringLiteral("COM5"));
        // An unexpected box fails the test, and the message joins every recorded box text with
        // '|'.
        QVERIFY2(c.boxes.shown.isEmpty(), qPrintable(c.boxes.texts().join(QLatin1Char('|'))));
        QCOMPARE(c.Text(IDC_OPEN_PORT), QStringLiteral("关闭串口"));

        c.Click(IDC_POLL);
        // The simulator's strain threshold is the console's default force.
        QTRY_COMPARE_WITH_TIMEOUT(c.Text(IDC_STRAIN_LIMIT), QStringLiteral("200"), 20000);
        bool isNumber = false;
        const int opening = c.Text(IDC_OPENING).toInt(&isNumber);
        // The opening only has to be a number from 0 to 1000; toInt reports non-numeric text
        // through isNumber.
        QVERIFY(isNumber && opening >= 0 && opening <= 1000);
        // The no-answer marker that aSilentBoardShowsInTheTitle waits for must not appear while
        // the board answers.
        QVERIFY(!c.dlg.windowTitle().contains(QStringLiteral("无应答")));

        c.Click(IDC_POLL);
        c.Click(IDC_OPEN_PORT);
        // After closing, the label is back to the open text, the same text portFieldTexts expects
        // after a refused port.
        QCOMPARE(c.Text(IDC_OPEN_PORT), QStringLiteral("打开串口"));
    }

    void aSilentBoardShowsInTheTitle()
    {
        Console c;
        c.Open(QStringLiteral("COM6"));
        c.Click(IDC_POLL);
        // Nothing answers on COM6, so the dialog must reach this title suffix for board 1 on its
        // own within 20 s.
        QTRY_VERIFY_WITH_TIMEOUT(c.dlg.windowTitle().endsWith(QStringLiteral(" - 电路板 1 无应答")), 20000);
    }

    void portFieldTexts_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("box");
        QTest::addColumn<bool>("stop");
        const QString noPort = QStringLiteral("请选择串口号，或输入串口设备的路径（例如 COM5）。");
        // A port number is the port's to refuse, in the system's words (a stop box).
        QTest::newRow("a port that is not there") << QStringLiteral("COM42") << QStringLiteral("COM42") << true;
        // COM0, COM256 and COM-1 still reach the system, which refuses them; the stop box must
        // contain the typed name.
        QTest::newRow("port number 0") << QStringLiteral("COM0") << QStringLiteral("COM0") << true;
        QTest::newRow("past COM255") << QStringLiteral("COM256") << QStringLiteral("COM256") << true;
        QTest::newRow("a negative number") << QStringLiteral("COM-1") << QStringLiteral("COM-1") << true;
        // Other texts name no port.
        QTest::newRow("not a COM port") << QStringLiteral("LPT1") << noPort << false;
        QTest::newRow("no number") << QStringLiteral("COM") << noPort << false;
        // A null QString gives an empty port field.
        QTest::newRow("empty") << QString() << noPort << false;
    }

    void portFieldTexts()
    {
        QFETCH(QString, typed);
        QFETCH(QString, box);
        QFETCH(bool, stop);
        Console c;
        c.Open(typed);
        // Exactly one box: a second box would mean the failure was reported twice.
        QCOMPARE(c.boxes.shown.size(), 1);
        QVERIFY2(c.boxes.texts().constFirst().contains(box), qPrintable(c.boxes.texts().constFirst()));
        // Rows with stop false require a style other than Stop.
        QCOMPARE(c.boxes.shown.constFirst().style == ui::BoxStyle::Stop, stop);
        // A refused open leaves the button on its open label.
        QCOMPARE(c.Text(IDC_OPEN_PORT), QStringLiteral("打开串口"));
    }

    void aMissingPortSaysWhereToLook()
    {
        Console c;
        c.Open(QStringLiteral("COM42"));
        QCOMPARE(c.boxes.shown.size(), 1);
        const QString text = c.boxes.texts().constFirst();
        // The box begins with the port name and a colon, followed by the system's own text.
        QVERIFY2(text.startsWith(QStringLiteral("COM42: ")), qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("设备管理器的“端口 (COM 和 LPT)”")), qPrintable(text));
    }
};

QTEST_MAIN(ConsoleOnWindowsTest)
#include "tst_console_win.moc"
