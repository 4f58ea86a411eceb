// The window menu with its About entry and the log-follow entry, the About
// box, which leaves polling and the receive path running underneath, and
// Alt+Space, which never reaches a control.

#include "console/AboutDlg.h"
#include "support/ConsoleHarness.h"
#include "console/ControlIds.h"
#include "console/DialogUnits.h"
#include "console/LogPane.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QWindow>

using namespace console;

namespace {

// The About box, while it is open.
QWidget* AboutBoxUp()
{
    // Walks every top-level widget and returns the first visible CAboutDlg, so a box that has been
    // closed but not yet destroyed already counts as gone; null when none is shown.
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (qobject_cast<CAboutDlg*>(window) && window->isVisible())
            return window;
    }
    return nullptr;
}

// What the About box showed, copied while it was open so the checks can run after Escape has
// closed it and `open` has returned.
struct AboutSeen {
    QString title;
    QStringList labels;
    QString button;
    bool buttonIsDefault = false;
    QSize size;
};

// Runs `open` and, once the About box is up, looks at it, lets `whileOpen`
// run and closes it with Escape. A box that never comes up ends the test at
// once instead of leaving it waiting.
AboutSeen WithAboutBox(const std::function<void()>& open, const std::function<void()>& whileOpen = {})
{
    AboutSeen seen;
    // Polled every 10 ms rather than waited on, because `open` may sit in the box's own event loop
    // until the box closes; the timer still fires inside that loop.
    QTimer watcher;
    QElapsedTimer clock;
    clock.start();
    // Each tick either finds the box or checks the 5000 ms limit; a box still missing after 5 s
    // ends the whole run through qFatal.
    QObject::connect(&watcher, &QTimer::timeout, [&] {
        QWidget* box = AboutBoxUp();
        if (!box) {
            if (clock.elapsed() > 5000)
                qFatal("the About box did not come up");
            return;
        }
        // Stopped before anything else so that `whileOpen`, which may spin the event loop, never
        // makes this lambda inspect or close the box a second time.
        watcher.stop();
        seen.title = box->windowTitle();
        // Every label's text is kept, so a test can look for one line without depending on the
        // labels' order.
        for (QLabel* label : box->findChildren<QLabel*>())
            seen.labels.append(label->text());
        // Takes the first push button found; the About tests expect exactly the one 确定 button, set
        // as default.
        if (QPushButton* ok = box->findChild<QPushButton*>()) {
            seen.button = ok->text();
            seen.buttonIsDefault = ok->isDefault();
        }
        seen.size = box->size();
        if (whileOpen)
            whileOpen();
        // Escape closes the box, which ends its loop and lets `open` return.
        QTest::keyClick(box, Qt::Key_Escape);
    });
    // Started before `open`, since `open` may not come back until the box is gone.
    watcher.start(10);
    open();
    // When `open` returns before any tick saw the box, the fields stay empty, because the watcher
    // dies with this frame.
    return seen;
}

}  // namespace

class SystemMenuTest : public QObject {
    Q_OBJECT

private slots:
    void menuHasTheStandardEntriesThenAboutThenLogFollow()
    {
        ConsoleHarness h;
        const QList<QAction*> actions = h.dlg().systemMenu().menu().actions();
        // At least four actions keep the three fixed indices below valid and leave room for one
        // standard entry.
        QVERIFY(actions.size() >= 4);
        QVERIFY(actions[actions.size() - 3]->isSeparator());
        QAction* about = actions[actions.size() - 2];
        QCOMPARE(about->text(), QStringLiteral("关于 Varnex(&A)..."));
        QCOMPARE(about->data().toUInt(), IDM_ABOUTBOX);
        QAction* follow = actions.last();
        QCOMPARE(follow->text(), QStringLiteral("日志跟随最新(&F)"));
        QCOMPARE(follow->data().toUInt(), IDM_LOGFOLLOW);
        QVERIFY(follow->isCheckable());
        QVERIFY(!follow->isChecked());
        QStringList standard;
        // Everything before the separator that precedes About is the platform's part; separators
        // among it are skipped so only entry texts are compared.
        for (QAction* action : actions.mid(0, actions.size() - 3)) {
            if (!action->isSeparator())
                standard.append(action->text());
        }
        QCOMPARE(standard, (QStringList{"还原(&R)", "移动(&M)", "最小化(&N)", "最大化(&X)", "关闭(&C)"}));
    }

    void entriesAddedLaterGoBeforeTheLogFollowEntry()
    {
        ConsoleHarness h;
        SystemMenu& menu = h.dlg().systemMenu();
        menu.AppendSeparator();
        menu.AppendItem(0x0030, QStringLiteral("later"));
        const QList<QAction*> actions = menu.menu().actions();
        // After a later append the order is About, separator, later, log follow: appended entries
        // go before the follow entry, never after it.
        QCOMPARE(actions.last()->data().toUInt(), IDM_LOGFOLLOW);
        QCOMPARE(actions[actions.size() - 2]->text(), QStringLiteral("later"));
        QVERIFY(actions[actions.size() - 3]->isSeparator());
        QCOMPARE(actions[actions.size() - 4]->data().toUInt(), IDM_ABOUTBOX);
    }

    void logFollowEntrySwitchesFollowingOnAndOff()
    {
        ConsoleHarness h;
        auto* pane = qobject_cast<LogPane*>(h.dlg().GetDlgItem(IDC_RX_LOG));
        QAction* follow = h.dlg().systemMenu().Item(IDM_LOGFOLLOW);
        QVERIFY(!pane->followsEnd());
        follow->trigger();
        QVERIFY(pane->followsEnd());
        QVERIFY(follow->isChecked());
        // The command itself, as the menu sends it, with the platform's low bits.
        h.dlg().OnSysCommand(IDM_LOGFOLLOW | 0x3);
        QVERIFY(!pane->followsEnd());
        QVERIFY(!follow->isChecked());
        follow->trigger();
        QVERIFY(pane->followsEnd());
        QVERIFY(follow->isChecked());
    }

    void aboutCommandsOpenTheAboutBox_data()
    {
        QTest::addColumn<unsigned>("id");
        QTest::newRow("0x0010") << 0x0010u;
        // 0x001F and 0x0010 differ only in the low four bits, so both rows must open the same box.
        QTest::newRow("0x001F: low bits are the platform's") << 0x001Fu;
    }
    void aboutCommandsOpenTheAboutBox()
    {
        QFETCH(unsigned, id);
        ConsoleHarness h;
        const AboutSeen seen = WithAboutBox([&] { h.dlg().OnSysCommand(id); });
        QCOMPARE(seen.title, QStringLiteral("关于 Varnex"));
        QVERIFY2(seen.labels.contains(QStringLiteral("Varnex 1.0 版")), qPrintable(seen.labels.join('|')));
        QCOMPARE(seen.button, QStringLiteral("确定"));
        QVERIFY(seen.buttonIsDefault);
        // The box is sized in dialog units, 235 by 55, turned into pixels with the dialog font; a
        // change of font changes the expected size too.
        QCOMPARE(seen.size, DialogUnits(DialogFont()).ToPixels(0, 0, 235, 55).size());
        // Escape closed the box; the console is still there.
        QVERIFY(!AboutBoxUp());
    }

    void choosingTheMenuEntryOpensTheBox()
    {
        ConsoleHarness h;
        const AboutSeen seen = WithAboutBox([&] { h.dlg().systemMenu().Item(IDM_ABOUTBOX)->trigger(); });
        QCOMPARE(seen.title, QStringLiteral("关于 Varnex"));
    }

    void pollingAndRepliesGoOnWhileTheBoxIsOpen()
    {
        ConsoleHarness h;
        h.OpenPort();
        h.Click(IDC_POLL);
        h.pty().Drain(5);
        QByteArray sentWhileOpen;
        QString openingWhileOpen;
        WithAboutBox([&] { h.dlg().OnSysCommand(IDM_ABOUTBOX); },
                     [&] {
                         // Waits for 12 bytes, which is two six-byte status requests, so at least
                         // two polls must have gone out while the box was up.
                         sentWhileOpen = h.pty().AwaitWhileRunning(2 * 6);
                         // A twelve-byte status reply fed in while the box is modal; the opening
                         // field must still show 500, proving the receive path runs underneath.
                         h.Receive(Bytes({0xEE, 0x16, 0x01, 0x07, 0x14, 0xF4, 0x01, 0x00, 0x08, 0xB8, 0x0B, 0xDC}));
                         openingWhileOpen = h.Text(IDC_OPENING);
                     });
        h.Click(IDC_POLL);
        QVERIFY2(sentWhileOpen.count(Bytes({0xEB, 0x90, 0x01, 0x01, 0x14, 0x16})) >= 2,
                 qPrintable(sentWhileOpen.toHex(' ')));
        QCOMPARE(openingWhileOpen, QStringLiteral("500"));
    }

    // The About box holds back the console's buttons but for 急停, which
    // sends at once; F12 in the box sends it too.
    void eStopGoesOutWhileTheBoxIsOpen()
    {
        ConsoleHarness h;
        h.dlg().show();
        QVERIFY(QTest::qWaitForWindowExposed(&h.dlg()));
        h.OpenPort();
        // Clicks go in through the window handle at the control's centre, so the modal box's
        // blocking applies as it would to a real mouse click.
        auto clickInConsole = [&](int id) {
            QWidget* control = h.dlg().GetDlgItem(id);
            QTest::mouseClick(h.dlg().windowHandle(), Qt::LeftButton, {}, control->mapTo(&h.dlg(), control->rect().center()));
        };
        QByteArray heldBack;
        QByteArray clicked;
        QByteArray keyed;
        WithAboutBox([&] { h.dlg().OnSysCommand(IDM_ABOUTBOX); },
                     [&] {
                         clickInConsole(IDC_READ_OPENING);
                         // Draining after each step keeps the bytes of each action apart: the
                         // read-opening click must send nothing while the e-stop click sends the
                         // stop frame.
                         heldBack = h.pty().Drain();
                         clickInConsole(IDC_ESTOP);
                         clicked = h.pty().Drain();
                         // F12 goes to the About box's own window, not the console's, so the
                         // shortcut has to work from inside the box.
                         QTest::keyClick(AboutBoxUp()->windowHandle(), Qt::Key_F12);
                         keyed = h.pty().Drain();
                     });
        const QByteArray stop = Bytes({0xEB, 0x90, 0x01, 0x01, 0x16, 0x18});
        QCOMPARE(heldBack, QByteArray());
        QCOMPARE(clicked, stop);
        QCOMPARE(keyed, stop);
    }

    void rightClickOnTheBackgroundOpensTheMenu()
    {
        ConsoleHarness h;
        h.dlg().show();
        QVERIFY(QTest::qWaitForWindowExposed(&h.dlg()));
        // The event is sent straight to the dialog with its global position worked out from the
        // same local point.
        QContextMenuEvent click(QContextMenuEvent::Mouse, QPoint(5, 300), h.dlg().mapToGlobal(QPoint(5, 300)));
        QApplication::sendEvent(&h.dlg(), &click);
        QTRY_VERIFY(h.dlg().systemMenu().menu().isVisible());
        h.dlg().systemMenu().menu().close();
    }

    void altSpaceOpensTheMenu()
    {
        ConsoleHarness h;
        h.dlg().show();
        QVERIFY(QTest::qWaitForWindowActive(&h.dlg()));
        QTest::keyClick(h.dlg().GetDlgItem(IDC_SPEED), Qt::Key_Space, Qt::AltModifier);
        QTRY_VERIFY(h.dlg().systemMenu().menu().isVisible());
        h.dlg().systemMenu().menu().close();
        // The speed field had the focus; its text staying 500 shows the space was never typed into
        // it.
        QCOMPARE(h.Text(IDC_SPEED), QStringLiteral("500"));
    }

    void altSpaceNeverReachesTheExitButton_data()
    {
        QTest::addColumn<bool>("afterAboutBox");
        QTest::newRow("at start") << false;
        QTest::newRow("as the About box goes away") << true;
    }
    void altSpaceNeverReachesTheExitButton()
    {
        // The exit button has the focus at start and again once the About
        // box is gone. Alt+Space opens the menu and never presses the button
        // (which would end the console), also while another window still
        // holds the activation, as when the About box has just gone and the
        // window manager has not handed the activation back yet.
        QFETCH(bool, afterAboutBox);
        ConsoleHarness h;
        h.dlg().show();
        QVERIFY(QTest::qWaitForWindowActive(&h.dlg()));
        QWidget* exit = h.dlg().GetDlgItem(IDOK);
        QCOMPARE(QApplication::focusWidget(), exit);
        // A second top-level window that takes the activation, so the key arrives while the
        // console is not the active window.
        QWidget elsewhere;
        if (afterAboutBox) {
            WithAboutBox([&] { h.dlg().OnSysCommand(IDM_ABOUTBOX); });
            QVERIFY(!AboutBoxUp());
            QCOMPARE(h.dlg().focusWidget(), exit);
            elsewhere.show();
            elsewhere.activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(&elsewhere));
        }
        // Press and release are sent apart, because a push button acts on the release of Space;
        // both must reach the button for the check to mean anything.
        QTest::keyPress(exit, Qt::Key_Space, Qt::AltModifier);
        QTest::keyRelease(exit, Qt::Key_Space, Qt::AltModifier);
        QTRY_VERIFY(h.dlg().systemMenu().menu().isVisible());
        h.dlg().systemMenu().menu().close();
        QVERIFY(h.dlg().isVisible());
        // A result of 0 together with visibility shows the dialog was neither accepted nor ended
        // by the key.
        QCOMPARE(h.dlg().result(), 0);
    }

    void otherCommandsAreTheWindowsDefaults()
    {
        ConsoleHarness h;
        h.dlg().show();
        QVERIFY(QTest::qWaitForWindowExposed(&h.dlg()));
        h.dlg().OnSysCommand(SC_MINIMIZE);
        // Minimize and restore go through the window system and land later, hence the retrying
        // checks.
        QTRY_VERIFY(h.dlg().isMinimized());
        h.dlg().OnSysCommand(SC_RESTORE);
        QTRY_VERIFY(!h.dlg().isMinimized());
        h.dlg().OnSysCommand(SC_CLOSE);
        QVERIFY(h.dlg().isVisible());
    }
};

// Builds the QApplication the widgets need and runs every private slot in turn.
QTEST_MAIN(SystemMenuTest)
#include "tst_system_menu.moc"
