// Finding, opening and closing the port, and the status polling that the
// port's closing holds.

#include "support/ConsoleHarness.h"
#include "console/ControlIds.h"
#include "protocol/FrameCodec.h"
#include "serial/NaturalOrder.h"
#include "serial/PortName.h"
#include "sim/port/PortPublication.h"

#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QPalette>
#include <QSignalSpy>
#include <QTest>

#include <algorithm>
#include <unistd.h>

using namespace console;

namespace {

const QByteArray kStatusRequest = Bytes({0xEB, 0x90, 0x01, 0x01, 0x14, 0x16});
const QString kTitle = QStringLiteral("Varnex上位机软件");
const QString kHeldTitle = QStringLiteral("Varnex上位机软件 - 周期状态已暂停");

// Stale text is drawn in the colour of disabled text.
bool LooksStale(const QWidget* field)
{
    const QPalette& palette = field->palette();
    return palette.color(QPalette::Active, QPalette::Text) == palette.color(QPalette::Disabled, QPalette::Text)
           && palette.color(QPalette::Inactive, QPalette::Text) == palette.color(QPalette::Disabled, QPalette::Text);
}

QByteArray StatusReply(int address)
{
    const auto frame = protocol::EncodeFrame(protocol::kResponseHeader, static_cast<std::uint8_t>(address),
                                             protocol::CMD_READ_STATUS, {500, 100, 200});
    return QByteArray(reinterpret_cast<const char*>(frame.data()), qsizetype(frame.size()));
}

}  // namespace

class PortPollingTest : public QObject {
    Q_OBJECT

private slots:
    void portNamesSortAsPeopleReadThem()
    {
        std::vector<std::string> names{"ttyS10", "ttyUSB0", "ttyS2", "ttyACM1", "ttyS1", "ttyS02"};
        std::sort(names.begin(), names.end(), [](const auto& a, const auto& b) { return serial::NaturalLess(a, b); });
        QCOMPARE(names, (std::vector<std::string>{"ttyACM1", "ttyS1", "ttyS02", "ttyS2", "ttyS10", "ttyUSB0"}));
    }

    void portFieldTextNamesADevice_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("device");  // empty: names no port
        QTest::newRow("listed name") << "ttySIM1" << "/run/x/ttySIM1";
        QTest::newRow("plain name") << "ttyUSB0" << "/dev/ttyUSB0";
        QTest::newRow("full path") << "/dev/pts/4" << "/dev/pts/4";
        QTest::newRow("blanks around") << "  ttyUSB0 " << "/dev/ttyUSB0";
        QTest::newRow("empty") << "" << "";
        QTest::newRow("blanks only") << "   " << "";
        QTest::newRow("relative path") << "../etc/passwd" << "";
        QTest::newRow("dot dot") << ".." << "";
        QTest::newRow("control character") << "tty\nUSB0" << "";
    }
    void portFieldTextNamesADevice()
    {
        QFETCH(QString, text);
        QFETCH(QString, device);
        const QList<serial::PortEntry> listed{{QStringLiteral("ttySIM1"), QStringLiteral("/run/x/ttySIM1")}};
        QCOMPARE(serial::ResolvePortField(text, listed).value_or(QString()), device);
    }

    void publishedPortIsListedAndOpens()
    {
        PtyPair pty;
        simport::PortPublication publication;
        std::string error;
        QVERIFY2(publication.Publish("ttySIM7", pty.slavePath().toStdString(), &error), error.c_str());

        ConsoleHarness h;
        auto* ports = qobject_cast<QComboBox*>(h.dlg().GetDlgItem(IDC_PORT));
        QVERIFY(ports->findText(QStringLiteral("ttySIM7")) >= 0);
        h.SetText(IDC_PORT, QStringLiteral("ttySIM7"));
        h.Click(IDC_OPEN_PORT);
        QCOMPARE(h.Text(IDC_OPEN_PORT), QStringLiteral("关闭串口"));
        h.Click(IDC_READ_OPENING);
        QCOMPARE(pty.Read(6), Bytes({0xEB, 0x90, 0x01, 0x01, 0x13, 0x15}));
    }

    void toggleOpensAndClosesThePort()
    {
        ConsoleHarness h;
        h.OpenPort();
        QVERIFY(h.link().comm().GetPortOpen());
        QCOMPARE(h.link().comm().GetSettings(), QStringLiteral("115200,n,8,1"));
        h.Click(IDC_OPEN_PORT);
        QCOMPARE(h.Text(IDC_OPEN_PORT), QStringLiteral("打开串口"));
        QVERIFY(!h.link().comm().GetPortOpen());
        h.OpenPort();
        QVERIFY(h.link().comm().GetPortOpen());
        QVERIFY(h.boxes().shown.isEmpty());
    }

    void refusedOpeningShowsTheReasonAndKeepsTheToggle_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<int>("style");
        QTest::addColumn<QString>("reasonContains");
        QTest::newRow("no such device")
            << "/dev/ttyVARNEX404" << int(ui::BoxStyle::Stop) << "No such file or directory";
        QTest::newRow("not a serial device") << "/dev/null" << int(ui::BoxStyle::Stop) << "/dev/null";
        QTest::newRow("names no port") << "" << int(ui::BoxStyle::Notice) << "/dev/ttyUSB0";
        QTest::newRow("a published port whose device went away")
            << QDir::tempPath() + QStringLiteral("/varnex-gone-link") << int(ui::BoxStyle::Stop) << "串口设备已不在了";
    }
    void refusedOpeningShowsTheReasonAndKeepsTheToggle()
    {
        QFETCH(QString, field);
        QFETCH(int, style);
        QFETCH(QString, reasonContains);
        // A link left behind by a device that is gone.
        const bool danglingLink = field.endsWith(QStringLiteral("gone-link"));
        if (danglingLink) {
            QFile::remove(field);
            QVERIFY(QFile::link(QStringLiteral("/dev/ttyVARNEXGONE"), field));
        }
        ConsoleHarness h;
        h.SetText(IDC_PORT, field);
        h.Click(IDC_OPEN_PORT);
        if (danglingLink)
            QFile::remove(field);
        QCOMPARE(h.boxes().shown.size(), 1);
        QCOMPARE(int(h.boxes().shown[0].style), style);
        QVERIFY2(h.boxes().shown[0].text.contains(reasonContains), qPrintable(h.boxes().shown[0].text));
        QCOMPARE(h.Text(IDC_OPEN_PORT), QStringLiteral("打开串口"));
        QVERIFY(!h.link().comm().GetPortOpen());
    }

    void portHeldByAnotherProgramIsRefused()
    {
        ConsoleHarness holder;
        holder.OpenPort();
        ConsoleHarness h;
        h.SetText(IDC_PORT, holder.pty().slavePath());
        h.Click(IDC_OPEN_PORT);
        QCOMPARE(h.boxes().shown.size(), 1);
        QCOMPARE(h.boxes().shown[0].style, ui::BoxStyle::Stop);
        QVERIFY2(h.boxes().shown[0].text.startsWith(holder.pty().slavePath()), qPrintable(h.boxes().shown[0].text));
        QVERIFY2(h.boxes().shown[0].text.contains(QStringLiteral("串口可能正被其他程序占用")),
                 qPrintable(h.boxes().shown[0].text));
        QCOMPARE(h.Text(IDC_OPEN_PORT), QStringLiteral("打开串口"));
    }

    void pollingSendsARequestEveryTick()
    {
        ConsoleHarness h;
        h.OpenPort();
        h.Click(IDC_POLL);
        QCOMPARE(h.Text(IDC_POLL), QStringLiteral("关闭周期状态"));
        // One at the press, then one at every tick, each frame whole.
        const QByteArray sent = h.pty().AwaitWhileRunning(5 * kStatusRequest.size());
        h.Click(IDC_POLL);
        QVERIFY2(sent.count(kStatusRequest) >= 5, qPrintable(sent.toHex(' ')));
        QCOMPARE(sent.size(), sent.count(kStatusRequest) * kStatusRequest.size());
    }

    void timerIdOtherThanOneSendsNothing()
    {
        ConsoleHarness h;
        h.OpenPort();
        h.dlg().OnTimer(2);
        QCOMPARE(h.pty().Drain(), QByteArray());
        h.dlg().OnTimer(TIMER_POLL);
        QCOMPARE(h.pty().Drain(), kStatusRequest);
    }

    void closingThePortHoldsPolling()
    {
        ConsoleHarness h;
        h.OpenPort();
        h.Click(IDC_POLL);
        h.Click(IDC_OPEN_PORT);
        QVERIFY(!h.dlg().isTimerRunning(TIMER_POLL));
        QCOMPARE(h.Text(IDC_POLL), QStringLiteral("关闭周期状态"));
        h.OpenPort();
        h.pty().Drain();
        QTest::qWait(450);
        QCOMPARE(h.pty().Drain(), QByteArray());

        // The next press asks once and switches polling off; the one after
        // switches it on again.
        h.Click(IDC_POLL);
        QCOMPARE(h.pty().Drain(), kStatusRequest);
        QCOMPARE(h.Text(IDC_POLL), QStringLiteral("打开周期状态"));
        QVERIFY(!h.dlg().isPolling());
        h.Click(IDC_POLL);
        QVERIFY(h.dlg().isTimerRunning(TIMER_POLL));
        h.Click(IDC_POLL);
    }

    // Held polling (switched on, its timer stopped by the port's closing)
    // shows in the title until a press of the poll button ends it; the
    // described states and captions stay as they were.
    void heldPollingShowsInTheTitle()
    {
        ConsoleHarness h;
        h.OpenPort();
        h.Click(IDC_POLL);
        QCOMPARE(h.dlg().windowTitle(), kTitle);
        h.Click(IDC_OPEN_PORT);
        QCOMPARE(h.dlg().windowTitle(), kHeldTitle);
        QCOMPARE(h.Text(IDC_POLL), QStringLiteral("关闭周期状态"));
        h.OpenPort();
        QCOMPARE(h.dlg().windowTitle(), kHeldTitle);
        QVERIFY(!h.dlg().isTimerRunning(TIMER_POLL));

        h.Click(IDC_POLL);  // off
        QCOMPARE(h.dlg().windowTitle(), kTitle);
        QCOMPARE(h.Text(IDC_POLL), QStringLiteral("打开周期状态"));
        h.Click(IDC_POLL);  // on again
        QCOMPARE(h.dlg().windowTitle(), kTitle);
        // The silent board's title comes first while polling runs.
        QTRY_COMPARE_WITH_TIMEOUT(h.dlg().windowTitle(), QStringLiteral("Varnex上位机软件 - 电路板 1 无应答"), 10000);
        h.Click(IDC_OPEN_PORT);
        QCOMPARE(h.dlg().windowTitle(), kHeldTitle);
        h.OpenPort();
        h.Click(IDC_POLL);
        QCOMPARE(h.dlg().windowTitle(), kTitle);
    }

    // The fields status replies fill look stale once a second has gone by
    // without a status reply; their text stays. The limits' fields, which
    // the operator fills too, are left alone.
    void statusFieldsLookStaleWithoutStatusReplies()
    {
        ConsoleHarness h;
        h.OpenPort();
        const QList<QWidget*> status{h.dlg().GetDlgItem(IDC_OPENING), h.dlg().GetDlgItem(IDC_STRAIN),
                                     h.dlg().GetDlgItem(IDC_STRAIN_LIMIT)};
        QWidget* max = h.dlg().GetDlgItem(IDC_OPEN_MAX);
        const QColor usualText = max->palette().color(QPalette::Active, QPalette::Text);
        QVERIFY(usualText != max->palette().color(QPalette::Disabled, QPalette::Text));
        for (QWidget* field : status)
            QVERIFY(LooksStale(field));  // nothing received yet

        h.Click(IDC_READ_OPENING);  // replies from board 1 are taken
        h.Receive(StatusReply(1));
        for (QWidget* field : status) {
            QVERIFY(!LooksStale(field));
            QCOMPARE(field->palette().color(QPalette::Active, QPalette::Text), usualText);
        }
        QTRY_VERIFY_WITH_TIMEOUT(std::all_of(status.begin(), status.end(), LooksStale), 5000);
        QCOMPARE(h.Text(IDC_OPENING), QStringLiteral("500"));
        QCOMPARE(h.Text(IDC_STRAIN), QStringLiteral("100"));
        QCOMPARE(h.Text(IDC_STRAIN_LIMIT), QStringLiteral("200"));
        QVERIFY(!LooksStale(max));

        // A limits reply refreshes nothing of the status; a status reply does.
        const auto limits = protocol::EncodeFrame(protocol::kResponseHeader, 1, protocol::RSP_OPENING_LIMITS, {900, 0});
        h.Receive(QByteArray(reinterpret_cast<const char*>(limits.data()), qsizetype(limits.size())));
        QVERIFY(LooksStale(status[0]));
        QVERIFY(!LooksStale(max));
        h.Receive(StatusReply(1));
        QVERIFY(!LooksStale(status[0]));
    }

    // A board that never answers the polls shows in the title after a
    // second; a valid reply, the end of polling, closing the port or the
    // device going away (a bare pty is not awaited) bring the title back.
    void silentBoardShowsInTheTitle_data()
    {
        QTest::addColumn<QString>("end");
        QTest::newRow("the board answers") << "reply";
        QTest::newRow("polling stopped") << "poll";
        QTest::newRow("port closed") << "close";
        QTest::newRow("device gone") << "gone";
    }
    void silentBoardShowsInTheTitle()
    {
        QFETCH(QString, end);
        ConsoleHarness h;
        h.SetText(IDC_BOARD_ID, QStringLiteral("7"));
        h.OpenPort();
        h.Click(IDC_POLL);
        const QString silent = QStringLiteral("Varnex上位机软件 - 电路板 7 无应答");
        QTRY_COMPARE_WITH_TIMEOUT(h.dlg().windowTitle(), silent, 10000);
        const QRect geometry = h.dlg().geometry();

        if (end == QLatin1String("reply")) {
            h.pty().Drain();
            h.Receive(StatusReply(8));  // another board's reply is no answer
            QCOMPARE(h.dlg().windowTitle(), silent);
            h.Receive(StatusReply(7));
            QCOMPARE(h.dlg().windowTitle(), kTitle);
            QCOMPARE(h.Text(IDC_OPENING), QStringLiteral("500"));
            // Silent again when the answers stop.
            QTRY_COMPARE_WITH_TIMEOUT(h.dlg().windowTitle(), silent, 10000);
        } else if (end == QLatin1String("poll")) {
            h.Click(IDC_POLL);
        } else if (end == QLatin1String("close")) {
            h.Click(IDC_OPEN_PORT);
        } else {
            h.pty().CloseMaster();
            QTRY_COMPARE_WITH_TIMEOUT(h.boxes().shown.size(), 1, 5000);
        }
        // Closed or gone, the port holds polling: the title says so.
        if (end == QLatin1String("poll"))
            QCOMPARE(h.dlg().windowTitle(), kTitle);
        else if (end != QLatin1String("reply"))
            QCOMPARE(h.dlg().windowTitle(), kHeldTitle);
        QCOMPARE(h.dlg().geometry(), geometry);
        if (h.dlg().isTimerRunning(TIMER_POLL))
            h.Click(IDC_POLL);
    }

    void answeringBoardLeavesTheTitleAlone()
    {
        ConsoleHarness h;
        h.OpenPort();
        QSignalSpy titles(&h.dlg(), &QWidget::windowTitleChanged);
        h.Click(IDC_POLL);
        // Each request answered as it comes, for a few seconds.
        QElapsedTimer clock;
        clock.start();
        int answered = 0;
        while (clock.elapsed() < 3000) {
            if (h.pty().AwaitWhileRunning(kStatusRequest.size(), 500).contains(kStatusRequest)) {
                h.Receive(StatusReply(1));
                ++answered;
            }
        }
        h.Click(IDC_POLL);
        QVERIFY(answered >= 5);
        QCOMPARE(titles.count(), 0);
        QCOMPARE(h.dlg().windowTitle(), kTitle);
    }

    void changingTheBoardWhilePollingMovesTheNextTick()
    {
        ConsoleHarness h;
        h.OpenPort();
        h.SetText(IDC_BOARD_ID, QStringLiteral("7"));
        h.Click(IDC_POLL);
        h.SetText(IDC_BOARD_ID, QStringLiteral("255"));
        const QByteArray broadcastRequest = Bytes({0xEB, 0x90, 0xFF, 0x01, 0x14, 0x14});
        QByteArray sent;
        QTRY_VERIFY_WITH_TIMEOUT((sent += h.pty().Drain(1)).contains(broadcastRequest), 5000);
        h.SetText(IDC_BOARD_ID, QStringLiteral("7"));
        h.Click(IDC_POLL);
        QCOMPARE(h.boxes().texts(), QStringList{QStringLiteral("将使用广播地址!!!")});
        sent += h.pty().Drain();
        QVERIFY(sent.startsWith(Bytes({0xEB, 0x90, 0x07, 0x01, 0x14, 0x1C})));
        QVERIFY(sent.endsWith(Bytes({0xEB, 0x90, 0x07, 0x01, 0x14, 0x1C})));
    }
};

QTEST_MAIN(PortPollingTest)
#include "tst_port_polling.moc"
