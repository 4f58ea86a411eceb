// What the console does when the line misbehaves: the adapter goes away
// under an open port, noise and floods arrive, fields hold hostile text.

#include "support/ConsoleHarness.h"
#include "console/ControlIds.h"
#include "protocol/FrameAssembler.h"
#include "protocol/ResponseDecoder.h"
#include "protocol/FrameCodec.h"
#include "portdir/PublishedPorts.h"

#include <QCheckBox>
#include <QFile>
#include <QRandomGenerator>
#include <QTest>

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

using namespace console;

namespace {

const QString kLost = QStringLiteral("串口连接已断开");

QByteArray StatusReply(int opening, int strain, int threshold)
{
    const auto frame =
        protocol::EncodeFrame(protocol::kResponseHeader, 1, protocol::CMD_READ_STATUS, {opening, strain, threshold});
    return QByteArray(reinterpret_cast<const char*>(frame.data()), qsizetype(frame.size()));
}

}  // namespace

class ReliabilityTest : public QObject {
    Q_OBJECT

private slots:
    void vanishedAdapterIsReportedOnceAndThePortReopens()
    {
        std::string error;
        QVERIFY(portdir::EnsurePublishedPortsFolder(&error));
        const QString link = QString::fromStdString(portdir::PublishedPortsFolder()) + QStringLiteral("/ttyUSBLOST");
        auto adapter = std::make_unique<PtyPair>();
        QFile::remove(link);
        QVERIFY(QFile::link(adapter->slavePath(), link));

        ConsoleHarness h;
        h.SetText(IDC_PORT, link);
        h.Click(IDC_OPEN_PORT);
        h.Click(IDC_POLL);
        QTest::qWait(250);
        adapter.reset();  // unplugged

        QTRY_COMPARE_WITH_TIMEOUT(h.boxes().shown.size(), 1, 3000);
        QCOMPARE(h.boxes().shown[0].style, ui::BoxStyle::Warning);
        QVERIFY2(h.boxes().shown[0].text.startsWith(kLost), qPrintable(h.boxes().shown[0].text));
        // The device is gone; what the last failed call left in errno is no reason.
        QVERIFY2(!h.boxes().shown[0].text.contains(QStringLiteral("ioctl")), qPrintable(h.boxes().shown[0].text));
        QVERIFY(!h.dlg().isTimerRunning(TIMER_POLL));
        QTest::qWait(700);  // several ticks' worth: nothing piles up
        QCOMPARE(h.boxes().shown.size(), 1);
        QCOMPARE(h.Text(IDC_POLL), QStringLiteral("关闭周期状态"));

        h.Click(IDC_OPEN_PORT);
        QCOMPARE(h.Text(IDC_OPEN_PORT), QStringLiteral("打开串口"));
        QCOMPARE(h.boxes().shown.size(), 1);

        // Plugged in again, under the same name.
        PtyPair back;
        QFile::remove(link);
        QVERIFY(QFile::link(back.slavePath(), link));
        h.Click(IDC_OPEN_PORT);
        QCOMPARE(h.Text(IDC_OPEN_PORT), QStringLiteral("关闭串口"));
        h.Click(IDC_POLL);  // held: this press asks once and switches polling off
        QCOMPARE(back.Read(6), Bytes({0xEB, 0x90, 0x01, 0x01, 0x14, 0x16}));
        QCOMPARE(h.boxes().shown.size(), 1);
        QFile::remove(link);
    }

    void commandAfterTheLossIsRefusedPlainly()
    {
        auto adapter = std::make_unique<PtyPair>();
        ConsoleHarness h;
        h.SetText(IDC_PORT, adapter->slavePath());
        h.Click(IDC_OPEN_PORT);
        adapter.reset();
        QTRY_COMPARE_WITH_TIMEOUT(h.boxes().shown.size(), 1, 3000);
        h.Click(IDC_GRAB);
        QCOMPARE(h.boxes().shown.size(), 2);
        QCOMPARE(h.boxes().shown[1].style, ui::BoxStyle::Stop);
    }

    void commandToADeviceThatTakesNothingIsRefusedInTime()
    {
        ConsoleHarness h;
        // The line is stopped (as by flow control) before the console opens it.
        const int line = ::open(qPrintable(h.pty().slavePath()), O_RDWR | O_NOCTTY);
        QVERIFY(line >= 0);
        QCOMPARE(::tcflow(line, TCOOFF), 0);
        ::close(line);
        h.OpenPort();

        h.Click(IDC_GRAB);
        QCOMPARE(h.boxes().shown.size(), 1);
        QCOMPARE(h.boxes().shown[0].style, ui::BoxStyle::Stop);
        QCOMPARE(h.Text(IDC_OPEN_PORT), QStringLiteral("关闭串口"));
        QCOMPARE(h.pty().Drain(), QByteArray());
    }

    void noiseWithGoodFramesInterleavedLosesNoFrame()
    {
        ConsoleHarness h;
        h.OpenPort();
        h.Click(IDC_READ_OPENING);
        h.Click(IDC_DISPLAY);
        qobject_cast<QCheckBox*>(h.dlg().GetDlgItem(IDC_HEX_DISPLAY))->setChecked(true);
        h.pty().Drain(5);

        // A megabyte of noise that holds no first header byte, so that it
        // cannot hide a frame, with a good frame after every stretch.
        QRandomGenerator random(6);
        QByteArray stream;
        int frames = 0;
        while (stream.size() < 1'000'000) {
            const int stretch = random.bounded(1, 600);
            for (int i = 0; i < stretch; ++i)
                stream.append(char(random.bounded(0, 0xEE)));
            stream.append(StatusReply(frames % 13001, frames % 4096, 3000));
            ++frames;
        }
        stream.append(StatusReply(-3000, 4095, 4095));
        ++frames;

        // The machine the console assembles with finds every frame, in order.
        protocol::FrameAssembler rx(protocol::kResponseHeader, protocol::kLongestReplyLen, &protocol::BoardCouldSend);
        int found = 0;
        bool inOrder = true;
        for (char c : stream) {
            rx.Feed(1, std::uint8_t(c), [&](const protocol::FrameEnd& end) {
                if (end.fate != protocol::FeedResult::FrameGood)
                    return;
                const auto& buf = rx.frame();
                inOrder = inOrder && (buf[5] | (buf[6] << 8)) == (found < frames - 1 ? found % 13001 : 0xF448);
                ++found;
            });
        }
        QCOMPARE(found, frames);
        QVERIFY(inOrder);

        // The console takes every byte and shows the last frame.
        h.pty().Write(stream);
        QTRY_COMPARE_WITH_TIMEOUT(h.dlg().logText().size(), qsizetype{3 * stream.size()}, 20000);
        QCOMPARE(h.Text(IDC_OPENING), QStringLiteral("-3000"));
        QCOMPARE(h.Text(IDC_STRAIN), QStringLiteral("4095"));
    }

    void hostileFieldTextIsReadByTheRule_data()
    {
        QTest::addColumn<QString>("speed");
        QTest::addColumn<QString>("board");
        QTest::addColumn<QStringList>("messages");
        QTest::addColumn<QByteArray>("frame");
        const QString speedMessage = QStringLiteral("速度输入有误，请重新输入（有效数据范围：1至1000）!!!");
        const QString idMessage = QStringLiteral("ID号输入异常，将使用默认值!!!");
        const QByteArray release500 = Bytes({0xEB, 0x90, 0x01, 0x03, 0x11, 0xF4, 0x01, 0x0A});
        QTest::newRow("100,000 digits") << QString(100000, QLatin1Char('9')) << "1" << QStringList{speedMessage}
                                        << QByteArray();
        QTest::newRow("500 then 100,000 letters") << QStringLiteral("500") + QString(100000, QLatin1Char('x')) << "1"
                                                  << QStringList{} << release500;
        QTest::newRow("100,000 blanks then 500: the field keeps its first 32767 characters")
            << QString(100000, QLatin1Char(' ')) + QStringLiteral("500") << "1" << QStringList{speedMessage}
            << QByteArray();
        QTest::newRow("blanks up to the field's length, then 500")
            << QString(32764, QLatin1Char(' ')) + QStringLiteral("500") << "1" << QStringList{} << release500;
        QTest::newRow("control characters") << QStringLiteral("\x01\x02") + QStringLiteral("500") << "1"
                                            << QStringList{speedMessage} << QByteArray();
        QTest::newRow("full-width digits read as ASCII, then text")
            << QStringLiteral("５００速度") << "1" << QStringList{} << release500;
        QTest::newRow("full-width minus") << QStringLiteral("－５００") << "1" << QStringList{speedMessage}
                                          << QByteArray();
        QTest::newRow("full-width board address")
            << QStringLiteral("500") << QStringLiteral("＋２") << QStringList{}
            << Bytes({0xEB, 0x90, 0x02, 0x03, 0x11, 0xF4, 0x01, 0x0B});
        QTest::newRow("other non-ASCII digits are no digits")
            << QStringLiteral("٥٠٠") << "1" << QStringList{speedMessage} << QByteArray();
        QTest::newRow("board field of 100,000 characters")
            << QStringLiteral("500") << QString(100000, QChar(0x4E00)) << QStringList{idMessage} << release500;
        QTest::newRow("board with an embedded zero")
            << QStringLiteral("500") << QStringLiteral("1") + QChar(0) + QStringLiteral("7") << QStringList{}
            << release500;
    }
    void hostileFieldTextIsReadByTheRule()
    {
        QFETCH(QString, speed);
        QFETCH(QString, board);
        QFETCH(QStringList, messages);
        QFETCH(QByteArray, frame);
        ConsoleHarness h;
        h.OpenPort();
        h.SetText(IDC_SPEED, speed);
        h.SetText(IDC_BOARD_ID, board);
        h.Click(IDC_RELEASE);
        QCOMPARE(h.boxes().texts(), messages);
        QCOMPARE(h.pty().Drain(), frame);
    }
};

QTEST_MAIN(ReliabilityTest)
#include "tst_reliability.moc"
