// The command buttons over a real pseudo-terminal: the frames that reach
// the line, the checks on the fields with their messages, and the board
// address rules.

#include "support/ConsoleHarness.h"
#include "support/FieldChecks.h"
#include "console/ControlIds.h"
#include "trend/TrendAttachment.h"
#include "trend/TrendWindow.h"
#include "vectors/ExampleFrames.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QCompleter>
#include <QContextMenuEvent>
#include <QDialog>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <functional>
#include <utility>

using namespace console;

namespace {

using namespace fieldchecks;

QByteArray ExampleFrame(const char* name)
{
    for (const auto& example : vectors::CommandExamples()) {
        if (qstrcmp(example.name, name) == 0)
            return QByteArray(reinterpret_cast<const char*>(example.frame.data()),
                              static_cast<qsizetype>(example.frame.size()));
    }
    qFatal("no example frame %s", name);
}

struct Fields {
    QString speed = QStringLiteral("500");
    QString force = QStringLiteral("200");
    QString max;
    QString min;
    QString board = QStringLiteral("1");
};

void Fill(ConsoleHarness& h, const Fields& f)
{
    h.SetText(IDC_SPEED, f.speed);
    h.SetText(IDC_FORCE_LIMIT, f.force);
    h.SetText(IDC_OPEN_MAX, f.max);
    h.SetText(IDC_OPEN_MIN, f.min);
    h.SetText(IDC_BOARD_ID, f.board);
}

const QByteArray kEStopToBoard1 = Bytes({0xEB, 0x90, 0x01, 0x01, 0x16, 0x18});

void ShowConsole(ConsoleHarness& h)
{
    h.dlg().show();
    if (!QTest::qWaitForWindowExposed(&h.dlg()))
        qFatal("the console did not come up");
}

// A click as the operator makes it: through the window, where Qt holds back
// the input to a window behind a modal box.
void ClickInWindow(QWidget* control)
{
    QWidget* top = control->window();
    QTest::mouseClick(top->windowHandle(), Qt::LeftButton, {}, control->mapTo(top, control->rect().center()));
}

// A box of the console that is open, other than `besides`.
QMessageBox* OpenBox(QWidget& owner, const QMessageBox* besides = nullptr)
{
    for (QMessageBox* box : owner.findChildren<QMessageBox*>()) {
        if (box->isVisible() && box != besides)
            return box;
    }
    return nullptr;
}

// Runs `press`, which opens a box of the console (over `besides`, if that
// is open) and waits until it is dismissed; once the box is up, runs
// `whileUp` with it and then dismisses it with its button. A box that never
// comes up ends the test at once instead of leaving it waiting.
void WhileBoxIsUp(QWidget& owner, const std::function<void()>& press, const std::function<void(QMessageBox*)>& whileUp,
                  const QMessageBox* besides = nullptr)
{
    QTimer watcher;
    QElapsedTimer clock;
    clock.start();
    QObject::connect(&watcher, &QTimer::timeout, [&] {
        QMessageBox* box = OpenBox(owner, besides);
        if (!box) {
            if (clock.elapsed() > 5000)
                qFatal("no box came up");
            return;
        }
        watcher.stop();
        whileUp(box);
        ClickInWindow(box->buttons().constFirst());
    });
    watcher.start(10);
    press();
}


// Where a control's centre is in its window.
QPoint CentreInWindow(QWidget* control)
{
    return control->mapTo(control->window(), control->rect().center());
}

// A point of the console just outside a control, on the dialog's background.
QPoint BesideInWindow(QWidget* control)
{
    return control->mapTo(control->window(), QPoint(control->width() / 2, -6));
}

// A box of the console with a field whose completion list, like a file
// dialog's, is a popup with no parent window. Shown as the console shows its
// boxes: modal, owned by the console.
class CompletingBox : public QDialog {
public:
    explicit CompletingBox(QWidget* owner) : QDialog(owner), field(new QLineEdit(this))
    {
        auto* completer = new QCompleter(QStringList{QStringLiteral("/tmp/alpha"), QStringLiteral("/tmp/beta")}, this);
        field->setCompleter(completer);
        field->setGeometry(10, 10, 200, 24);
        resize(240, 60);
    }
    QWidget* list() const { return field->completer()->popup(); }
    QLineEdit* field;
};

// Opens a CompletingBox over the console, lets `whileUp` run once the box
// holds the keys, then closes it.
void WithCompletingBox(QWidget& console, const std::function<void(CompletingBox&)>& whileUp)
{
    CompletingBox box(&console);
    QTimer::singleShot(0, &box, [&] {
        if (!QTest::qWaitFor([&] { return QApplication::activeWindow() == &box; }))
            qFatal("the box did not take the keys");
        whileUp(box);
        box.reject();
    });
    box.exec();
}

// Types into the box as the keyboard does: each key to `window`, where the
// system delivers it (the box's window, or the list's while it grabs the
// keyboard).
void TypeInto(QWindow* window, const QString& text)
{
    for (const QChar c : text)
        QTest::keyClick(window, c.toLatin1());
}

}  // namespace

class CommandsTest : public QObject {
    Q_OBJECT

private slots:
    void buttonsSendTheExampleFrames_data()
    {
        QTest::addColumn<int>("button");
        QTest::addColumn<QString>("max");
        QTest::addColumn<QString>("min");
        QTest::addColumn<QString>("board");
        QTest::addColumn<QByteArray>("frame");
        QTest::newRow("read opening") << int(IDC_READ_OPENING) << "" << "" << "1" << ExampleFrame("read opening");
        QTest::newRow("save params") << int(IDC_SAVE_PARAMS) << "" << "" << "1" << ExampleFrame("save params");
        QTest::newRow("zero cal") << int(IDC_ZERO_CAL) << "" << "" << "1" << ExampleFrame("zero cal");
        QTest::newRow("release: checksum keeps the low byte")
            << int(IDC_RELEASE) << "" << "" << "1" << ExampleFrame("release 500");
        QTest::newRow("grab: force high byte 00 is sent")
            << int(IDC_GRAB) << "" << "" << "1" << ExampleFrame("grab 500/200");
        QTest::newRow("grab hold") << int(IDC_GRAB_HOLD) << "" << "" << "1" << ExampleFrame("grab hold 500/200");
        QTest::newRow("set opening") << int(IDC_SET_OPENING) << "1000" << "-800" << "1"
                                     << ExampleFrame("set opening 1000/-800");
        QTest::newRow("set opening at the accepted bounds")
            << int(IDC_SET_OPENING) << "13000" << "-3000" << "1" << ExampleFrame("set opening 13000/-3000");
        QTest::newRow("estop to the broadcast address")
            << int(IDC_ESTOP) << "" << "" << "255" << ExampleFrame("estop broadcast");
    }
    void buttonsSendTheExampleFrames()
    {
        QFETCH(int, button);
        QFETCH(QString, max);
        QFETCH(QString, min);
        QFETCH(QString, board);
        QFETCH(QByteArray, frame);
        ConsoleHarness h;
        h.OpenPort();
        Fill(h, {QStringLiteral("500"), QStringLiteral("200"), max, min, board});
        h.Click(button);
        QCOMPARE(h.pty().Read(frame.size()), frame);
        QCOMPARE(h.pty().Drain(), QByteArray());
        QCOMPARE(h.link().boardId(), board.toInt());
        // Leave the broadcast warning armed for the next case.
        h.SetText(IDC_BOARD_ID, QStringLiteral("1"));
        h.Click(IDC_SAVE_PARAMS);
    }

    void pollButtonSendsAStatusRequestOnEveryPress()
    {
        ConsoleHarness h;
        h.OpenPort();
        h.Click(IDC_POLL);
        h.Click(IDC_POLL);
        const QByteArray status = ExampleFrame("read status");
        QCOMPARE(h.pty().AwaitWhileRunning(2 * status.size()), status + status);
        QVERIFY(!h.dlg().isPolling());
        QCOMPARE(h.Text(IDC_POLL), QStringLiteral("打开周期状态"));
    }

    void shortFrameAfterALongOneIsStillSixBytes()
    {
        ConsoleHarness h;
        h.OpenPort();
        h.Click(IDC_GRAB);
        QCOMPARE(h.pty().Read(10), ExampleFrame("grab 500/200"));
        h.Click(IDC_READ_OPENING);
        QCOMPARE(h.pty().AwaitWhileRunning(6), ExampleFrame("read opening"));
        QCOMPARE(h.pty().Drain(), QByteArray());
    }

    void checksFieldsInTheirOrder_data() { fieldchecks::AddRows(); }
    void checksFieldsInTheirOrder()
    {
        QFETCH(int, button);
        QFETCH(QString, speed);
        QFETCH(QString, force);
        QFETCH(QString, max);
        QFETCH(QString, min);
        QFETCH(QString, board);
        QFETCH(QStringList, messages);
        QFETCH(QByteArray, frame);

        ConsoleHarness h;
        h.OpenPort();
        Fill(h, {speed, force, max, min, board});
        h.Click(button);

        QCOMPARE(h.boxes().texts(), messages);
        QCOMPARE(h.pty().Drain(), frame);
        if (frame.isEmpty()) {
            // Nothing was built: no address was taken and the fields keep
            // what the operator typed.
            QCOMPARE(h.link().boardId(), -1);
            QCOMPARE(h.Text(IDC_BOARD_ID), board);
            QCOMPARE(h.Text(IDC_SPEED), speed);
        }
    }

    void invalidAddressesFallBackToBoardOne_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::newRow("empty") << "";
        QTest::newRow("0") << "0";
        QTest::newRow("-1") << "-1";
        QTest::newRow("256") << "256";
        QTest::newRow("abc") << "abc";
        QTest::newRow("beyond 32 bits") << "4294967297";
    }
    void invalidAddressesFallBackToBoardOne()
    {
        QFETCH(QString, entry);
        ConsoleHarness h;
        h.OpenPort();
        h.SetText(IDC_BOARD_ID, entry);
        h.Click(IDC_ESTOP);
        QCOMPARE(h.boxes().texts(), QStringList{kInvalidId});
        QCOMPARE(h.Text(IDC_BOARD_ID), QStringLiteral("1"));
        QCOMPARE(h.pty().Read(6), Bytes({0xEB, 0x90, 0x01, 0x01, 0x16, 0x18}));
        QCOMPARE(h.link().boardId(), 1);
    }

    void broadcastWarnsOnceUntilAnotherBoardIsAddressed()
    {
        ConsoleHarness h;
        h.OpenPort();
        const auto send = [&h](const QString& board) {
            h.SetText(IDC_BOARD_ID, board);
            h.boxes().shown.clear();
            h.Click(IDC_ESTOP);
            h.pty().Drain(5);
            return h.boxes().texts();
        };
        QCOMPARE(send("7"), QStringList());
        QCOMPARE(send("255"), QStringList{kBroadcast});
        QCOMPARE(send("255"), QStringList());
        // An invalid entry uses board 1 but does not re-arm the warning.
        QCOMPARE(send("abc"), QStringList{kInvalidId});
        QCOMPARE(send("255"), QStringList());
        QCOMPARE(send("7"), QStringList());
        QCOMPARE(send("+255"), QStringList{kBroadcast});
        QCOMPARE(h.link().boardId(), 255);
        QCOMPARE(send("7"), QStringList());
        QCOMPARE(send(" 255"), QStringList{kBroadcast});
        QCOMPARE(send("  12abc"), QStringList());
        QCOMPARE(h.link().boardId(), 12);
        QCOMPARE(h.Text(IDC_BOARD_ID), QStringLiteral("  12abc"));
    }

    void tickDuringTheInvalidAddressWarningAddsNoSecondWarning()
    {
        ConsoleHarness h;
        h.OpenPort();
        h.Click(IDC_POLL);
        h.SetText(IDC_BOARD_ID, QStringLiteral("abc"));
        // The operator reads the warning for a while; ticks go on meanwhile.
        const QByteArray status = ExampleFrame("read status");
        QByteArray sent;
        h.boxes().whileOpen = [&] { sent = h.pty().AwaitWhileRunning(kEStopToBoard1.size() + 4 * status.size()); };
        h.Click(IDC_ESTOP);
        h.boxes().whileOpen = nullptr;
        QCOMPARE(h.boxes().texts(), QStringList{kInvalidId});
        sent += h.pty().Drain();
        // The stop went out first and status requests during the warning
        // that followed it, all addressed to board 1 and each frame intact.
        QVERIFY2(sent.count(status) >= 4, sent.toHex(' ').constData());
        QVERIFY(sent.contains(Bytes({0xEB, 0x90, 0x01, 0x01, 0x16, 0x18})));
        QCOMPARE(sent.size() % 6, 0);
        h.Click(IDC_POLL);
    }

    // Speed 2000 and 抓取: the refusal box is up, and the stop still goes out
    // at once, by a click on 急停 or by F12, while other buttons stay held
    // back and the box stays until it is dismissed.
    void eStopGoesOutWhileABoxIsUp_data()
    {
        QTest::addColumn<bool>("byKey");
        QTest::newRow("click on the button") << false;
        QTest::newRow("F12 in the box") << true;
    }
    void eStopGoesOutWhileABoxIsUp()
    {
        QFETCH(bool, byKey);
        ConsoleHarness h(ConsoleHarness::Boxes::Shown);
        ShowConsole(h);
        h.OpenPort();
        h.SetText(IDC_SPEED, QStringLiteral("2000"));
        QString text;
        QByteArray stop;
        QByteArray heldBack;
        bool stillUp = false;
        WhileBoxIsUp(h.dlg(), [&] { h.Click(IDC_GRAB); }, [&](QMessageBox* box) {
            text = box->text();
            if (byKey)
                QTest::keyClick(box->windowHandle(), Qt::Key_F12);
            else
                ClickInWindow(h.dlg().GetDlgItem(IDC_ESTOP));
            stop = h.pty().Read(kEStopToBoard1.size());
            ClickInWindow(h.dlg().GetDlgItem(IDC_READ_OPENING));
            heldBack = h.pty().Drain();
            stillUp = box->isVisible();
        });
        QCOMPARE(text, kSpeedMessage);
        QCOMPARE(stop, kEStopToBoard1);
        QCOMPARE(heldBack, QByteArray());
        QVERIFY(stillUp);
        QCOMPARE(h.pty().Drain(), QByteArray());  // the refused grab sends nothing
        QVERIFY(!OpenBox(h.dlg()));
        // With the box gone, the console takes clicks again.
        ClickInWindow(h.dlg().GetDlgItem(IDC_READ_OPENING));
        QCOMPARE(h.pty().Read(6), ExampleFrame("read opening"));
    }

    // A stop that fails its checks says so in a box of its own, over the
    // one that is open; the boxes then go in turn, the newest first.
    void failedStopShowsItsBoxOverTheOpenOne()
    {
        ConsoleHarness h(ConsoleHarness::Boxes::Shown);
        ShowConsole(h);
        h.SetText(IDC_SPEED, QStringLiteral("2000"));  // the port stays closed
        QString refusal;
        QString failure;
        bool lowerHeldBack = false;
        WhileBoxIsUp(h.dlg(), [&] { h.Click(IDC_GRAB); }, [&](QMessageBox* lower) {
            refusal = lower->text();
            WhileBoxIsUp(h.dlg(), [&] { QTest::keyClick(lower->windowHandle(), Qt::Key_F12); },
                         [&](QMessageBox* upper) {
                             failure = upper->text();
                             ClickInWindow(lower->buttons().constFirst());
                             lowerHeldBack = lower->isVisible() && upper->isVisible();
                         },
                         lower);
        });
        QCOMPARE(refusal, kSpeedMessage);
        QCOMPARE(failure, QStringLiteral("Operation valid only when the port is open"));
        QVERIFY(lowerHeldBack);
        QVERIFY(!OpenBox(h.dlg()));
    }

    void f12SendsTheStopFromEveryWindowOfTheConsole_data()
    {
        QTest::addColumn<QString>("where");
        QTest::addColumn<QByteArray>("frame");
        QTest::newRow("the console, a field focused") << "console" << kEStopToBoard1;
        QTest::newRow("the trend window") << "trend" << kEStopToBoard1;
        QTest::newRow("a window not of the console") << "other" << QByteArray();
    }
    void f12SendsTheStopFromEveryWindowOfTheConsole()
    {
        QFETCH(QString, where);
        QFETCH(QByteArray, frame);
        ConsoleHarness h;
        ShowConsole(h);
        h.OpenPort();
        trend::TrendAttachment trend(h.link(), h.dlg());
        QWidget other;
        QWindow* window = h.dlg().windowHandle();
        if (where == QLatin1String("console")) {
            h.dlg().GetDlgItem(IDC_SPEED)->setFocus();
        } else if (where == QLatin1String("trend")) {
            trend.OpenTrendWindow();
            QVERIFY(QTest::qWaitForWindowExposed(trend.window()));
            window = trend.window()->windowHandle();
        } else {
            other.show();
            QVERIFY(QTest::qWaitForWindowExposed(&other));
            window = other.windowHandle();
        }
        QTest::keyClick(window, Qt::Key_F12);
        QCOMPARE(h.pty().Drain(), frame);
        QVERIFY(h.boxes().shown.isEmpty());
    }

    // F12 takes the button's way: the same checks, boxes and frame.
    void f12AndTheButtonSendTheSame_data()
    {
        QTest::addColumn<QString>("board");
        QTest::addColumn<bool>("portOpen");
        QTest::addColumn<QStringList>("boxes");
        QTest::addColumn<QByteArray>("frame");
        QTest::newRow("board 1") << "1" << true << QStringList() << kEStopToBoard1;
        QTest::newRow("board 7") << "7" << true << QStringList() << Bytes({0xEB, 0x90, 0x07, 0x01, 0x16, 0x1E});
        QTest::newRow("invalid board") << "abc" << true << QStringList{kInvalidId} << kEStopToBoard1;
        QTest::newRow("broadcast") << "255" << true << QStringList{kBroadcast} << ExampleFrame("estop broadcast");
        QTest::newRow("invalid board, port closed: the warning, then the refusal")
            << "abc" << false << QStringList{kInvalidId, QStringLiteral("Operation valid only when the port is open")}
            << QByteArray();
        QTest::newRow("port closed") << "1" << false
                                     << QStringList{QStringLiteral("Operation valid only when the port is open")}
                                     << QByteArray();
    }
    void f12AndTheButtonSendTheSame()
    {
        QFETCH(QString, board);
        QFETCH(bool, portOpen);
        QFETCH(QStringList, boxes);
        QFETCH(QByteArray, frame);
        for (const bool byKey : {false, true}) {
            ConsoleHarness h;
            ShowConsole(h);
            if (portOpen)
                h.OpenPort();
            h.SetText(IDC_BOARD_ID, board);
            if (byKey)
                QTest::keyClick(h.dlg().windowHandle(), Qt::Key_F12);
            else
                ClickInWindow(h.dlg().GetDlgItem(IDC_ESTOP));
            QCOMPARE(h.boxes().texts(), boxes);
            QCOMPARE(h.pty().Drain(), frame);
            // Leave the broadcast warning armed for the next run.
            h.SetText(IDC_BOARD_ID, QStringLiteral("1"));
            if (portOpen)
                h.Click(IDC_SAVE_PARAMS);
        }
    }

    // 急停 acts as it goes down, once per press, however it is let go; the
    // other buttons act on the release, as before.
    void eStopActsOnThePress_data()
    {
        QTest::addColumn<int>("button");
        QTest::addColumn<QString>("how");
        QTest::addColumn<QByteArray>("onPress");
        QTest::addColumn<QByteArray>("onRelease");
        const QByteArray readOpening = ExampleFrame("read opening");
        QTest::newRow("急停, let go on it") << int(IDC_ESTOP) << "mouse" << kEStopToBoard1 << QByteArray();
        QTest::newRow("急停, moved off and let go there") << int(IDC_ESTOP) << "mouse off" << kEStopToBoard1 << QByteArray();
        QTest::newRow("急停, moved off and back on while held")
            << int(IDC_ESTOP) << "mouse off and on" << kEStopToBoard1 << QByteArray();
        QTest::newRow("急停, space bar on the focused button") << int(IDC_ESTOP) << "space" << kEStopToBoard1 << QByteArray();
        QTest::newRow("急停, touch") << int(IDC_ESTOP) << "touch" << kEStopToBoard1 << QByteArray();
        QTest::newRow("读取夹爪开口 acts on the release") << int(IDC_READ_OPENING) << "mouse" << QByteArray() << readOpening;
        QTest::newRow("读取夹爪开口, moved off: nothing") << int(IDC_READ_OPENING) << "mouse off" << QByteArray() << QByteArray();
        QTest::newRow("读取夹爪开口, space bar acts on the release")
            << int(IDC_READ_OPENING) << "space" << QByteArray() << readOpening;
    }
    void eStopActsOnThePress()
    {
        QFETCH(int, button);
        QFETCH(QString, how);
        QFETCH(QByteArray, onPress);
        QFETCH(QByteArray, onRelease);
        ConsoleHarness h;
        ShowConsole(h);
        QVERIFY(QTest::qWaitForWindowActive(&h.dlg()));
        h.OpenPort();
        QWidget* control = h.dlg().GetDlgItem(button);
        QWindow* window = h.dlg().windowHandle();
        const QPoint on = CentreInWindow(control);
        const QPoint off = BesideInWindow(control);
        QByteArray pressed;
        if (how == QLatin1String("space")) {
            control->setFocus();
            QTest::keyPress(window, Qt::Key_Space);
            pressed = h.pty().Drain();
            QTest::keyRelease(window, Qt::Key_Space);
        } else if (how == QLatin1String("touch")) {
            static QPointingDevice* screen = QTest::createTouchDevice();
            QTest::touchEvent(window, screen).press(0, on, window);
            pressed = h.pty().Drain();
            QTest::touchEvent(window, screen).release(0, on, window);
        } else {
            QTest::mousePress(window, Qt::LeftButton, {}, on);
            pressed = h.pty().Drain();
            if (how != QLatin1String("mouse")) {
                QTest::mouseMove(window, off);
                if (how == QLatin1String("mouse off and on"))
                    QTest::mouseMove(window, on);
            }
            QTest::mouseRelease(window, Qt::LeftButton, {}, how == QLatin1String("mouse off") ? off : on);
        }
        QCOMPARE(pressed, onPress);
        QCOMPARE(h.pty().Drain(), onRelease);
        QVERIFY(!qobject_cast<QAbstractButton*>(control)->isDown());
    }

    // The stop waits for no box: with an invalid or a broadcast address it
    // goes out at once to the address the rule gives, and the warning comes
    // after it. A box that comes up while the button is held leaves it up.
    void eStopGoesOutBeforeTheAddressWarning_data()
    {
        QTest::addColumn<QString>("board");
        QTest::addColumn<bool>("byKey");
        QTest::addColumn<QString>("warning");
        QTest::addColumn<QByteArray>("frame");
        QTest::newRow("abc, click") << "abc" << false << kInvalidId << kEStopToBoard1;
        QTest::newRow("abc, F12") << "abc" << true << kInvalidId << kEStopToBoard1;
        QTest::newRow("0, click") << "0" << false << kInvalidId << kEStopToBoard1;
        QTest::newRow("255, click") << "255" << false << kBroadcast << ExampleFrame("estop broadcast");
        QTest::newRow("255, F12") << "255" << true << kBroadcast << ExampleFrame("estop broadcast");
    }
    void eStopGoesOutBeforeTheAddressWarning()
    {
        QFETCH(QString, board);
        QFETCH(bool, byKey);
        QFETCH(QString, warning);
        QFETCH(QByteArray, frame);
        ConsoleHarness h(ConsoleHarness::Boxes::Shown);
        ShowConsole(h);
        h.OpenPort();
        h.SetText(IDC_BOARD_ID, board);
        QWindow* window = h.dlg().windowHandle();
        QWidget* stop = h.dlg().GetDlgItem(IDC_ESTOP);
        QString text;
        QByteArray sentWhileUp;
        WhileBoxIsUp(
            h.dlg(),
            [&] {
                if (byKey)
                    QTest::keyClick(window, Qt::Key_F12);
                else
                    QTest::mousePress(window, Qt::LeftButton, {}, CentreInWindow(stop));
            },
            [&](QMessageBox* box) {
                text = box->text();
                sentWhileUp = h.pty().Drain();
                if (!byKey)
                    QTest::mouseRelease(window, Qt::LeftButton, {}, CentreInWindow(stop));
            });
        QCOMPARE(text, warning);
        QCOMPARE(sentWhileUp, frame);
        QCOMPARE(h.pty().Drain(), QByteArray());
        QVERIFY(!qobject_cast<QAbstractButton*>(stop)->isDown());
        if (warning == kInvalidId)
            QCOMPARE(h.Text(IDC_BOARD_ID), QStringLiteral("1"));
        // Leave the broadcast warning armed for the next case.
        h.SetText(IDC_BOARD_ID, QStringLiteral("1"));
        h.Click(IDC_SAVE_PARAMS);
    }

    // While a popup of the console holds the mouse and the keys (the window
    // menu, the port list dropped down), F12 and a click on 急停 send the
    // stop at once; the click closes the popup, as a click outside it does.
    // The system hands the input to the popup's window or to the console's.
    void eStopGoesOutWhileAPopupIsOpen_data()
    {
        QTest::addColumn<QString>("popup");
        QTest::addColumn<bool>("byKey");
        QTest::addColumn<bool>("toPopupWindow");
        for (const char* popup : {"window menu", "port list"}) {
            QTest::addRow("%s, F12 to the popup", popup) << popup << true << true;
            QTest::addRow("%s, F12 to the console", popup) << popup << true << false;
            QTest::addRow("%s, click through the popup", popup) << popup << false << true;
            QTest::addRow("%s, click through the console", popup) << popup << false << false;
        }
    }
    void eStopGoesOutWhileAPopupIsOpen()
    {
        QFETCH(QString, popup);
        QFETCH(bool, byKey);
        QFETCH(bool, toPopupWindow);
        ConsoleHarness h;
        ShowConsole(h);
        QVERIFY(QTest::qWaitForWindowActive(&h.dlg()));
        h.OpenPort();
        QWidget* open = nullptr;
        if (popup == QLatin1String("window menu")) {
            QContextMenuEvent rightClick(QContextMenuEvent::Mouse, QPoint(5, 300), h.dlg().mapToGlobal(QPoint(5, 300)));
            QApplication::sendEvent(&h.dlg(), &rightClick);
            open = &h.dlg().systemMenu().menu();
        } else {
            auto* ports = qobject_cast<QComboBox*>(h.dlg().GetDlgItem(IDC_PORT));
            ports->showPopup();
            open = ports->view()->window();
        }
        QTRY_VERIFY(open->isVisible());
        QCOMPARE(QApplication::activePopupWidget(), open);
        QWindow* target = toPopupWindow ? open->windowHandle() : h.dlg().windowHandle();
        QWidget* stop = h.dlg().GetDlgItem(IDC_ESTOP);
        if (byKey) {
            QTest::keyClick(target, Qt::Key_F12);
        } else {
            const QPoint at = target->mapFromGlobal(stop->mapToGlobal(stop->rect().center()));
            QTest::mousePress(target, Qt::LeftButton, {}, at);
            QCOMPARE(h.pty().Drain(), kEStopToBoard1);
            QTest::mouseRelease(h.dlg().windowHandle(), Qt::LeftButton, {}, CentreInWindow(stop));
            QTRY_VERIFY(!open->isVisible());
        }
        QCOMPARE(h.pty().Drain(), byKey ? kEStopToBoard1 : QByteArray());
        QVERIFY(h.boxes().shown.isEmpty());
        open->close();
    }

    // A box that comes up while a popup of the console is open (here the
    // refusal of F12 pressed in the window menu, the port closed) closes the
    // popup, which would otherwise go on holding the mouse and the keys: the
    // box takes them.
    void boxThatComesUpClosesThePopupBehindIt()
    {
        ConsoleHarness h(ConsoleHarness::Boxes::Shown);
        ShowConsole(h);
        QVERIFY(QTest::qWaitForWindowActive(&h.dlg()));
        QMenu& menu = h.dlg().systemMenu().menu();
        h.dlg().systemMenu().Popup(h.dlg().mapToGlobal(QPoint(5, 300)));
        QTRY_VERIFY(menu.isVisible());
        QWidget* popupWhileUp = &menu;
        bool menuVisibleWhileUp = true;
        WhileBoxIsUp(h.dlg(), [&] { QTest::keyClick(menu.windowHandle(), Qt::Key_F12); },
                     [&](QMessageBox*) {
                         popupWhileUp = QApplication::activePopupWidget();
                         menuVisibleWhileUp = menu.isVisible();
                     });
        QCOMPARE(popupWhileUp, nullptr);
        QVERIFY(!menuVisibleWhileUp);
        QVERIFY(!OpenBox(h.dlg()));
    }

    // A box's own popup, here a completion list with no parent window as a
    // file dialog's is, takes the keys and clicks as under Qt's modality;
    // the windows behind the box stay held back, and F12 and a click on 急停
    // still send the stop.
    void boxPopupTakesInputAndTheStopStillGoesOut_data()
    {
        QTest::addColumn<bool>("keysToList");
        QTest::newRow("keys to the box's window") << false;
        QTest::newRow("keys to the list's window") << true;
    }
    void boxPopupTakesInputAndTheStopStillGoesOut()
    {
        QFETCH(bool, keysToList);
        ConsoleHarness h;
        ShowConsole(h);
        QVERIFY(QTest::qWaitForWindowActive(&h.dlg()));
        h.OpenPort();
        QString typed;
        QString picked;
        QByteArray heldBack;
        QByteArray byKey;
        QByteArray byClick;
        bool listClosedByClick = false;
        WithCompletingBox(h.dlg(), [&](CompletingBox& box) {
            box.field->setFocus();
            QTest::keyClick(box.windowHandle(), '/');
            QTRY_VERIFY(box.list()->isVisible());
            QWindow* keys = keysToList ? box.list()->windowHandle() : box.windowHandle();
            TypeInto(keys, QStringLiteral("tmp/a"));
            typed = box.field->text();
            // A click on an entry of the list picks it.
            QVERIFY(box.list()->isVisible());
            auto* view = qobject_cast<QAbstractItemView*>(box.list());
            QWindow* list = box.list()->windowHandle();
            const QRect entry = view->visualRect(view->model()->index(0, 0));
            QTest::mouseClick(list, Qt::LeftButton, {}, view->viewport()->mapTo(view, entry.center()));
            picked = box.field->text();
            // The console's other buttons stay held back (the click closes
            // the list, as a click outside it does).
            box.field->clear();
            QTest::keyClick(box.windowHandle(), '/');
            QTRY_VERIFY(box.list()->isVisible());
            ClickInWindow(h.dlg().GetDlgItem(IDC_READ_OPENING));
            heldBack = h.pty().Drain();
            // The stop does not.
            box.field->clear();
            QTest::keyClick(box.windowHandle(), '/');
            QTRY_VERIFY(box.list()->isVisible());
            QTest::keyClick(keys, Qt::Key_F12);
            byKey = h.pty().Drain();
            QVERIFY(box.list()->isVisible());
            QWidget* stop = h.dlg().GetDlgItem(IDC_ESTOP);
            QTest::mouseClick(list, Qt::LeftButton, {}, list->mapFromGlobal(stop->mapToGlobal(stop->rect().center())));
            byClick = h.pty().Drain();
            listClosedByClick = !box.list()->isVisible();
        });
        QCOMPARE(typed, QStringLiteral("/tmp/a"));
        QCOMPARE(picked, QStringLiteral("/tmp/alpha"));
        QCOMPARE(heldBack, QByteArray());
        QCOMPARE(byKey, kEStopToBoard1);
        QCOMPARE(byClick, kEStopToBoard1);
        QVERIFY(listClosedByClick);
    }

    // With the port closed, F12 and 急停 again and again while the refusal
    // is up add no second box; once it is dismissed, the next F12 shows it
    // anew.
    void repeatedRefusalShowsOneBox()
    {
        ConsoleHarness h;
        ShowConsole(h);
        QWindow* console = h.dlg().windowHandle();
        bool repeated = false;
        h.boxes().whileOpen = [&] {
            if (std::exchange(repeated, true))
                return;
            for (int i = 0; i < 3; ++i) {
                QTest::keyClick(console, Qt::Key_F12);
                ClickInWindow(h.dlg().GetDlgItem(IDC_ESTOP));
            }
        };
        QTest::keyClick(console, Qt::Key_F12);
        const QString refusal = QStringLiteral("Operation valid only when the port is open");
        QCOMPARE(h.boxes().texts(), QStringList{refusal});
        QTest::keyClick(console, Qt::Key_F12);
        QCOMPARE(h.boxes().texts(), (QStringList{refusal, refusal}));
    }

    void commandWhileThePortIsClosedIsRefusedPlainly()
    {
        ConsoleHarness h;
        h.Click(IDC_GRAB);
        QCOMPARE(h.boxes().shown.size(), 1);
        QCOMPARE(h.boxes().shown[0].style, ui::BoxStyle::Stop);
        QCOMPARE(h.boxes().shown[0].text, QStringLiteral("Operation valid only when the port is open"));
        // A refused poll press leaves polling off.
        h.Click(IDC_POLL);
        QVERIFY(!h.dlg().isPolling());
        QCOMPARE(h.Text(IDC_POLL), QStringLiteral("打开周期状态"));
    }
};

QTEST_MAIN(CommandsTest)
#include "tst_commands.moc"
