// The dialog's own logic over a fake link, with no line and no waits: which
// frame each button has the link send, the checks and their messages in
// their order, the board address rules, what a reply writes into the
// fields, and what the dialog does when the link refuses, loses the port
// and gets it back. The line itself is tested over real pseudo-terminals.

#include "console/ControlIds.h"
#include "console/PortProblemText.h"
#include "console/VarnexDlg.h"
#include "protocol/FrameCodec.h"
#include "protocol/Protocol.h"
#include "support/FakeLink.h"
#include "support/FieldChecks.h"
#include "support/RecordingPresenter.h"
#include "vectors/ExampleFrames.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QTest>

#include <algorithm>
#include <vector>

using namespace console;

namespace {

using namespace fieldchecks;

// Drives the main dialog through its buttons and fields, then checks what the fake link was asked
// to send, what message boxes the recording presenter collected, and what the fields and window
// title show afterwards. Console is the fixture: it owns the fake link, the session over it, the
// box recorder and the dialog, declared in that order so each is built before the member that
// takes it. Frame encodes the command frame a test expects, as a QByteArray that compares directly
// with the link's sent list. Most tests are QtTest data-driven: a _data slot adds rows and the
// matching slot runs once per row with a fresh Console.
QByteArray Frame(int board, std::uint8_t code, const std::vector<int>& payload = {})
{
    // The board is cast to a byte; callers here only pass 1 to 255, so no value wraps.
    const auto frame = protocol::EncodeFrame(protocol::kCommandHeader, static_cast<std::uint8_t>(board), code, payload);
    // Copies the encoded bytes so the result compares with entries of FakeLink::sent.
    return QByteArray(reinterpret_cast<const char*>(frame.data()), static_cast<qsizetype>(frame.size()));
}

// The dialog over a fake link whose port is open, its boxes recorded.
struct Console {
    // Opening the port in the constructor means every test using Console starts with a link that
    // accepts sends.
    Console()
    {
        dlg.SetDlgItemText(IDC_PORT, QStringLiteral("/dev/ttyFAKE0"));
        Click(IDC_OPEN_PORT);
    }
    void Click(int id) { qobject_cast<QAbstractButton*>(dlg.GetDlgItem(id))->click(); }
    void Set(int id, const QString& text) { dlg.SetDlgItemText(id, text); }
    QString Text(int id) { return dlg.GetDlgItemText(id); }

    FakeLink link;
    gripper::Session session{link};
    RecordingPresenter boxes;
    CMainDlg dlg{session, nullptr, &boxes};
};

}  // namespace

// Each private slot is one test; a slot named X_data supplies rows for the slot X.
class ConsoleLogicTest : public QObject {
    Q_OBJECT

private slots:
    // QtTest runs init before every test function, so each one starts with the broadcast warning
    // armed.
    void init()
    {
        // The broadcast warning is armed again by a command to one board.
        Console c;
        c.Click(IDC_ESTOP);
    }

    void eachButtonHasTheLinkSendItsFrame_data()
    {
        QTest::addColumn<int>("button");
        QTest::addColumn<QByteArray>("frame");
        // Speed 800, force 300, MAX 1000, MIN -800, board 3.
        QTest::newRow("松开") << int(IDC_RELEASE) << Frame(3, protocol::CMD_RELEASE, {800});
        QTest::newRow("抓取") << int(IDC_GRAB) << Frame(3, protocol::CMD_GRAB, {800, 300});
        QTest::newRow("连续抓取") << int(IDC_GRAB_HOLD) << Frame(3, protocol::CMD_GRAB_HOLD, {800, 300});
        QTest::newRow("设置夹爪开口") << int(IDC_SET_OPENING) << Frame(3, protocol::CMD_SET_OPENING, {1000, -800});
        QTest::newRow("读取夹爪开口") << int(IDC_READ_OPENING) << Frame(3, protocol::CMD_READ_OPENING);
        QTest::newRow("保存参数") << int(IDC_SAVE_PARAMS) << Frame(3, protocol::CMD_SAVE_PARAMS);
        QTest::newRow("急停") << int(IDC_ESTOP) << Frame(3, protocol::CMD_ESTOP);
        QTest::newRow("零点标定") << int(IDC_ZERO_CAL) << Frame(3, protocol::CMD_ZERO_CAL);
        // The poll button's row expects a single status read on the press itself.
        QTest::newRow("打开周期状态") << int(IDC_POLL) << Frame(3, protocol::CMD_READ_STATUS);
    }
    void eachButtonHasTheLinkSendItsFrame()
    {
        QFETCH(int, button);
        QFETCH(QByteArray, frame);
        Console c;
        c.Set(IDC_SPEED, QStringLiteral("800"));
        c.Set(IDC_FORCE_LIMIT, QStringLiteral("300"));
        c.Set(IDC_OPEN_MAX, QStringLiteral("1000"));
        c.Set(IDC_OPEN_MIN, QStringLiteral("-800"));
        c.Set(IDC_BOARD_ID, QStringLiteral("3"));
        c.Click(button);
        // Exactly one frame must go out per press, not one per field or a repeat.
        QCOMPARE(c.link.sent, QByteArrayList{frame});
        // The press also points the link at the board, so replies from board 3 are the ones
        // listened to.
        QCOMPARE(c.link.boardId(), 3);
        // Valid values raise no box at all.
        QVERIFY(c.boxes.shown.isEmpty());
    }

    // No field is set, so the frame comes from the dialog's start values and must match the shared
    // example named "grab 500/200".
    void startValuesSendTheExampleFrames()
    {
        Console c;
        c.Click(IDC_GRAB);
        const auto& example = vectors::CommandExamples();
        const auto grab = std::find_if(example.begin(), example.end(),
                                       [](const auto& e) { return qstrcmp(e.name, "grab 500/200") == 0; });
        // Guards the dereference below, so a renamed example fails here instead of crashing.
        QVERIFY(grab != example.end());
        QCOMPARE(c.link.sent.value(0),
                 QByteArray(reinterpret_cast<const char*>(grab->frame.data()), qsizetype(grab->frame.size())));
    }

    // Rows come from the shared field checks: each gives a button, the five field texts, the
    // expected messages in order, and the frame, empty when the checks stop it.
    void checksComeInTheirOrderAndStopTheFrame_data() { fieldchecks::AddRows(); }
    void checksComeInTheirOrderAndStopTheFrame()
    {
        QFETCH(int, button);
        QFETCH(QString, speed);
        QFETCH(QString, force);
        QFETCH(QString, max);
        QFETCH(QString, min);
        QFETCH(QString, board);
        QFETCH(QStringList, messages);
        QFETCH(QByteArray, frame);
        Console c;
        c.Set(IDC_SPEED, speed);
        c.Set(IDC_FORCE_LIMIT, force);
        c.Set(IDC_OPEN_MAX, max);
        c.Set(IDC_OPEN_MIN, min);
        c.Set(IDC_BOARD_ID, board);
        c.Click(button);
        // Comparing the whole list checks both which checks fire and their order.
        QCOMPARE(c.boxes.texts(), messages);
        for (const ui::BoxRequest& box : c.boxes.shown) {
            QCOMPARE(box.style, ui::BoxStyle::Notice);
            QCOMPARE(box.title, QStringLiteral("温馨提示"));
        }
        // An empty frame column means the press must send nothing.
        QCOMPARE(c.link.sent, frame.isEmpty() ? QByteArrayList() : QByteArrayList{frame});
        // A refused value takes no address: replies are still not listened to.
        QCOMPARE(c.link.boardId(), frame.isEmpty() ? -1 : int(c.Text(IDC_BOARD_ID).toInt()));
    }

    void boardAddressRules_data()
    {
        QTest::addColumn<QStringList>("entries");  // one command each
        QTest::addColumn<QStringList>("messages");
        QTest::addColumn<QList<int>>("addresses");
        QTest::addColumn<QString>("fieldAfter");
        // Each entry is typed and followed by a save-parameters press; the expected address is the
        // board in that press's frame.
        QTest::newRow("valid") << QStringList{"17"} << QStringList{} << QList<int>{17} << "17";
        // Full-width digits are read as 12 while the field keeps the text as typed.
        QTest::newRow("full-width digits") << QStringList{"１２"} << QStringList{} << QList<int>{12} << "１２";
        // Out-of-range values fall back to board 1 and the field is rewritten to "1".
        QTest::newRow("0: board 1, field corrected")
            << QStringList{"0"} << QStringList{kInvalidId} << QList<int>{1} << "1";
        QTest::newRow("256") << QStringList{"256"} << QStringList{kInvalidId} << QList<int>{1} << "1";
        QTest::newRow("broadcast warned once")
            << QStringList{"255", "255"} << QStringList{kBroadcast} << QList<int>{255, 255} << "255";
        QTest::newRow("another board re-arms the warning")
            << QStringList{"255", "4", "255"} << QStringList{kBroadcast, kBroadcast} << QList<int>{255, 4, 255}
            << "255";
        // "x" is refused and sent to board 1 but does not count as a board command, so the next
        // 255 is not warned again.
        QTest::newRow("an invalid entry does not re-arm it")
            << QStringList{"255", "x", "255"} << QStringList{kBroadcast, kInvalidId} << QList<int>{255, 1, 255}
            << "255";
    }
    void boardAddressRules()
    {
        QFETCH(QStringList, entries);
        QFETCH(QStringList, messages);
        QFETCH(QList<int>, addresses);
        QFETCH(QString, fieldAfter);
        Console c;
        for (int i = 0; i < entries.size(); ++i) {
            c.Set(IDC_BOARD_ID, entries[i]);
            c.Click(IDC_SAVE_PARAMS);
            // value(i) yields an empty array when fewer frames were sent, so a missing frame fails
            // the compare instead of indexing out of range.
            QCOMPARE(c.link.sent.value(i), Frame(addresses[i], protocol::CMD_SAVE_PARAMS));
            QCOMPARE(c.link.boardId(), addresses[i]);
        }
        QCOMPARE(c.boxes.texts(), messages);
        QCOMPARE(c.Text(IDC_BOARD_ID), fieldAfter);
    }

    // A poll tick while the address warning is open sends its own frame;
    // the command's frame still goes out whole, after it.
    void tickDuringTheAddressWarningLeavesTheFrameWhole()
    {
        Console c;
        c.Set(IDC_SPEED, QStringLiteral("900"));
        c.Set(IDC_BOARD_ID, QStringLiteral("0"));
        // The presenter calls this while the invalid-address box is open, firing a poll tick in
        // the middle of the press.
        c.boxes.whileOpen = [&c] { c.dlg.OnTimer(TIMER_POLL); };
        c.Click(IDC_RELEASE);
        QCOMPARE(c.boxes.texts(), QStringList{kInvalidId});
        // The tick's status read already goes to board 1, showing the address is corrected before
        // the box appears, and the release frame follows it intact.
        QCOMPARE(c.link.sent,
                 (QByteArrayList{Frame(1, protocol::CMD_READ_STATUS), Frame(1, protocol::CMD_RELEASE, {900})}));
    }

    void replyWritesItsFields_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<protocol::DecodedResponse>("values");
        QTest::addColumn<QList<int>>("ids");
        QTest::addColumn<QStringList>("texts");
        // Every row checks all five fields, so a reply must leave untouched the fields it does not
        // own.
        const QList<int> all{IDC_OPENING, IDC_STRAIN, IDC_STRAIN_LIMIT, IDC_OPEN_MAX, IDC_OPEN_MIN};
        QTest::newRow("status") << int(protocol::CMD_READ_STATUS)
                                << protocol::DecodedResponse(protocol::GripperStatus{700, -12, 300}) << all
                                << QStringList{"700", "-12", "300", "", ""};
        QTest::newRow("opening limits") << int(protocol::RSP_OPENING_LIMITS)
                                        << protocol::DecodedResponse(protocol::OpeningLimits{12600, -800}) << all
                                        << QStringList{"", "", "", "12600", "-800"};
        // An unknown code with nothing decoded writes nothing.
        QTest::newRow("nothing decoded") << 0x99 << protocol::DecodedResponse() << all
                                         << QStringList{"", "", "", "", ""};
    }
    void replyWritesItsFields()
    {
        QFETCH(int, code);
        QFETCH(protocol::DecodedResponse, values);
        QFETCH(QList<int>, ids);
        QFETCH(QStringList, texts);
        Console c;
        // The press sets the link's board so the reply that follows is taken.
        c.Click(IDC_READ_OPENING);
        c.link.Reply(code, values);
        for (int i = 0; i < ids.size(); ++i)
            QCOMPARE(c.Text(ids[i]), texts[i]);
    }

    void refusedSendEndsThePressInAStopBox()
    {
        Console c;
        const serial::CommError error(serial::CommError::Kind::Refused,
                                      QStringLiteral("Timeout while sending: the device took no bytes"));
        // Primes the fake link to fail the very next send with this error.
        c.link.RefuseNext(error);
        c.Click(IDC_POLL);
        QCOMPARE(c.boxes.shown.size(), 1);
        QCOMPARE(c.boxes.shown[0].style, ui::BoxStyle::Stop);
        // Failure boxes are titled with the application name, unlike the field-check notices.
        QCOMPARE(c.boxes.shown[0].title, QApplication::applicationName());
        QCOMPARE(c.boxes.shown[0].text, CommErrorText(error));
        // The press ended at the refused send: polling did not start.
        QVERIFY(!c.dlg.isPolling());
        QVERIFY(!c.dlg.isTimerRunning(TIMER_POLL));
        // The poll button keeps its starting label because polling never began.
        QCOMPARE(c.Text(IDC_POLL), QStringLiteral("打开周期状态"));
    }

    void refusedOpeningKeepsThePortClosed()
    {
        // Built by hand rather than with Console, whose constructor opens the port before the
        // refusal could be primed.
        FakeLink link;
        gripper::Session session(link);
        RecordingPresenter boxes;
        CMainDlg dlg(session, nullptr, &boxes);
        serial::PortProblem problem;
        problem.kind = serial::PortProblem::Kind::Busy;
        problem.device = QStringLiteral("/dev/ttyFAKE0");
        problem.reason = QStringLiteral("Device or resource busy");
        link.RefuseNext(serial::CommError(serial::CommError::Kind::Refused, problem));
        dlg.SetDlgItemText(IDC_PORT, problem.device);
        qobject_cast<QAbstractButton*>(dlg.GetDlgItem(IDC_OPEN_PORT))->click();
        QCOMPARE(boxes.shown.size(), 1);
        QCOMPARE(boxes.shown[0].style, ui::BoxStyle::Stop);
        QCOMPARE(boxes.shown[0].text, PortProblemText(problem));
        // The open button keeps its open label, so the dialog does not treat the port as open.
        QCOMPARE(dlg.GetDlgItemText(IDC_OPEN_PORT), QStringLiteral("打开串口"));
        QVERIFY(!link.isOpen());
    }

    void emptyPortFieldOpensNothing()
    {
        FakeLink link;
        gripper::Session session(link);
        RecordingPresenter boxes;
        CMainDlg dlg(session, nullptr, &boxes);
        dlg.SetDlgItemText(IDC_PORT, QString());
        qobject_cast<QAbstractButton*>(dlg.GetDlgItem(IDC_OPEN_PORT))->click();
        QCOMPARE(boxes.texts(),
                 QStringList{QStringLiteral("请选择串口号，或输入串口设备的路径（例如 /dev/ttyUSB0）。")});
        // An empty field stops the press before the link is asked to open anything.
        QVERIFY(link.opened.isEmpty());
    }

    void lostPortHoldsPollingUntilItIsBack_data()
    {
        QTest::addColumn<bool>("awaited");
        // awaited selects whether the fake link reports the lost port as one it will wait for.
        QTest::newRow("awaited") << true;
        QTest::newRow("not recognisable") << false;
    }
    void lostPortHoldsPollingUntilItIsBack()
    {
        QFETCH(bool, awaited);
        Console c;
        const QString title = c.dlg.windowTitle();
        c.Click(IDC_POLL);
        c.link.Lose(awaited);
        // The poll timer stops as soon as the port is lost, in both rows.
        QVERIFY(!c.dlg.isTimerRunning(TIMER_POLL));
        QCOMPARE(c.boxes.shown.size(), 1);
        QCOMPARE(c.boxes.shown[0].style, ui::BoxStyle::Warning);
        // The box text begins with the device path and the reason the fake link gives.
        QVERIFY(c.boxes.shown[0].text.startsWith(QStringLiteral("串口连接已断开：/dev/ttyFAKE0: gone")));
        QCOMPARE(c.boxes.shown[0].text.contains(QStringLiteral("自动重新打开")), awaited);
        // Not awaited, polling is held until the operator presses the button.
        QCOMPARE(c.dlg.windowTitle(), awaited ? title + QStringLiteral(" - 串口 /dev/ttyFAKE0 已断开，等待重新连接")
                                              : title + QStringLiteral(" - 周期状态已暂停"));
        // The port still counts as open, so the button keeps offering to close it.
        QCOMPARE(c.Text(IDC_OPEN_PORT), QStringLiteral("关闭串口"));
        if (!awaited)
            return;
        // Only an awaited port can come back; the other row ends above.
        c.link.ComeBack();
        QVERIFY(c.dlg.isTimerRunning(TIMER_POLL));
        QCOMPARE(c.dlg.windowTitle(), title);
        QCOMPARE(c.boxes.shown.size(), 1);  // back without a word
    }

    void closingWhileAwaitedStopsWaitingAndPolling()
    {
        Console c;
        const QString title = c.dlg.windowTitle();
        c.Click(IDC_POLL);
        c.link.Lose(true);
        // With the port lost and awaited, this press is the close, which must also cancel the
        // waiting.
        c.Click(IDC_OPEN_PORT);
        QVERIFY(!c.link.isOpen());
        QVERIFY(!c.link.awaitedPort());
        QCOMPARE(c.dlg.windowTitle(), title + QStringLiteral(" - 周期状态已暂停"));
        QCOMPARE(c.Text(IDC_OPEN_PORT), QStringLiteral("打开串口"));
        // A port back after the close would not resume polling.
        c.link.ComeBack();
        // The port returning after the close must not restart the timer.
        QVERIFY(!c.dlg.isTimerRunning(TIMER_POLL));
    }

    void logShowsTakenBytesOnlyWhileDisplayIsOn()
    {
        Console c;
        // Bytes taken before display is switched on are not kept for later.
        c.link.Receive(QByteArrayLiteral("\x41\x42"));
        QCOMPARE(c.Text(IDC_RX_LOG), QString());
        c.Click(IDC_DISPLAY);
        c.link.Receive(QByteArrayLiteral("\x41\x42"));
        // Hex takes effect for bytes received after the box is checked; earlier text stays as it
        // was shown.
        qobject_cast<QCheckBox*>(c.dlg.GetDlgItem(IDC_HEX_DISPLAY))->setChecked(true);
        c.link.Receive(QByteArrayLiteral("\xEE\x16"));
        // Text bytes are appended as characters and hex bytes as pairs each followed by a space,
        // with no separator between the two runs.
        QCOMPARE(c.Text(IDC_RX_LOG), QStringLiteral("ABEE 16 "));
    }
};

// Creates the application object the widgets need and runs every slot; the moc include supplies
// the Q_OBJECT code for a class declared in this file.
QTEST_MAIN(ConsoleLogicTest)
#include "tst_console_logic.moc"
