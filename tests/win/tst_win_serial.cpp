// The serial line through the Win32 API, against real ports: run_win_serial.py
// maps them before this suite starts (under Wine, Linux pseudo-terminals
// linked into the prefix's dosdevices folder):
//   COM5  the simulated board (varnex-sim, board 1)
//   COM6  a line nobody reads and nobody answers on
//   COM7, COM8  devices that go away once they have received a byte
// and leaves COM42 unmapped.

#include "protocol/FrameAssembler.h"
#include "protocol/LineConstants.h"
#include "serial/win/Win32SerialLine.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTest>

#include <windows.h>

using serial::PortProblem;
using serial::Win32SerialLine;

namespace {

// Exercises Win32SerialLine against the mapped ports. It covers the status exchange with the
// board, through both the readyRead signal and a blocking Read with a deadline, a read that times
// out on a silent line, a write refused at its deadline, and the Missing, Busy and Lost problems.
// Replies are judged by GoodFrames, which runs all received bytes through the protocol's
// FrameAssembler, so a reply split over several reads counts once it is complete. Every open uses
// the gripper's line settings parsed from the protocol constant. Deadlines are generous because
// the lines may be emulated.
const QString kBoardPort = QStringLiteral("COM5");
const QString kSilentPort = QStringLiteral("COM6");
const QString kMissingPort = QStringLiteral("COM42");

// The request written in each exchange test and in the silent-port test.
const QByteArray kStatusRequest = QByteArray::fromHex("EB9001011416");
// The simulated board at rest: opening 1000, strain 0, strain threshold 200.
const QByteArray kStatusReply = QByteArray::fromHex("EE160107" "14" "E803" "0000" "C800");

// The reply frames in `bytes` that board 1 sent with a good checksum.
QList<QByteArray> GoodFrames(const QByteArray& bytes)
{
    // A fresh assembler on each call, so GoodFrames recounts from the start of everything
    // received; callers call it again on the growing buffer.
    protocol::FrameAssembler assembler(protocol::kResponseHeader);
    QList<QByteArray> frames;
    for (char b : bytes) {
        // Feed takes board number 1 and one byte; the callback runs when a frame ends, and frames
        // with any fate other than FrameGood are skipped.
        assembler.Feed(1, static_cast<std::uint8_t>(b), [&](const protocol::FrameEnd& end) {
            if (end.fate != protocol::FeedResult::FrameGood)
                return;
            QByteArray frame;
            // Copies the completed frame while the callback runs, reading frameLength() bytes from
            // frame().
            for (std::uint32_t i = 0; i < assembler.frameLength(); ++i)
                frame.append(static_cast<char>(assembler.frame()[i]));
            frames.append(frame);
        });
    }
    return frames;
}

// Why the line closed, for a failure's message.
QByteArray LostText(const Win32SerialLine& line)
{
    // Gives "open" while the line is still open, and otherwise the lost problem's device and
    // reason, so a failure tells a dropped device from a reply that never came.
    return line.IsOpen() ? QByteArray("open") : line.LostProblem().DeviceAndReason().toLocal8Bit();
}

bool RunningUnderWine()
{
    // Only Wine's ntdll exports this function; on Windows GetProcAddress returns null for it.
    return GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "wine_get_version") != nullptr;
}

// The gripper's line, and as long as a write may take here, under Wine on a
// busy machine; a write the device does not take is given the console's 500 ms.
const serial::LineSettings kGripperLine = *serial::ParseLineSettings(QString::fromLatin1(protocol::kLineSettings));
constexpr int kWriteDeadlineMs = 2000;
// The write deadline the console itself uses, applied by outputTheLineDoesNotTakeIsRefused.
constexpr int kConsoleWriteDeadlineMs = 500;

void OpenOrFail(Win32SerialLine& line, const QString& port)
{
    const auto problem = line.Open(port, kGripperLine);
    // An empty optional means the open succeeded; otherwise the message is the problem's device
    // and reason.
    QVERIFY2(!problem, qPrintable(problem ? problem->DeviceAndReason() : QString()));
}

}  // namespace

class Win32SerialLineTest : public QObject {
    Q_OBJECT

private slots:
    void theEventLoopSignalsTheReply()
    {
        Win32SerialLine line;
        OpenOrFail(line, kBoardPort);
        QByteArray received;
        // Each readyRead appends ReadAll to the buffer, so a reply spread over several signals
        // adds up.
        connect(&line, &Win32SerialLine::readyRead, this, [&] { received += line.ReadAll(); });
        QCOMPARE(line.Write(kStatusRequest, kWriteDeadlineMs), Win32SerialLine::WriteResult::Written);

        // QTRY keeps the event loop running so readyRead can fire; the message shows whether the
        // line was lost and the bytes received so far, in hex.
        QTRY_VERIFY2_WITH_TIMEOUT(GoodFrames(received).size() == 1, LostText(line) + " " + received.toHex(' '), 5000);
        // chopped(1) drops the frame's last byte before comparing with kStatusReply.
        QCOMPARE(GoodFrames(received).first().chopped(1), kStatusReply);
    }

    void aBlockingReadTakesTheReply()
    {
        Win32SerialLine line;
        OpenOrFail(line, kBoardPort);
        QCOMPARE(line.Write(kStatusRequest, kWriteDeadlineMs), Win32SerialLine::WriteResult::Written);

        QByteArray received;
        const QDeadlineTimer deadline(5000);
        // Read returns whatever came by the deadline; the loop goes on because a reply may arrive
        // in pieces.
        while (GoodFrames(received).isEmpty() && !deadline.hasExpired())
            received += line.Read(deadline);
        QCOMPARE(GoodFrames(received).size(), 1);
        QCOMPARE(GoodFrames(received).first().chopped(1), kStatusReply);
        QVERIFY(line.IsOpen());
    }

    void repliesKeepComingOverManyRequests()
    {
        Win32SerialLine line;
        OpenOrFail(line, kBoardPort);
        QByteArray received;
        // Round i waits until the total reaches i + 1, so round 0 needs 1 frame and round 49 needs
        // 50; a reply missing in any round leaves the final count short of 50.
        for (int i = 0; i < 50; ++i) {
            QCOMPARE(line.Write(kStatusRequest, kWriteDeadlineMs), Win32SerialLine::WriteResult::Written);
            // Each round gets its own 5 s deadline.
            const QDeadlineTimer deadline(5000);
            while (GoodFrames(received).size() < i + 1 && !deadline.hasExpired())
                received += line.Read(deadline);
        }
        QCOMPARE(GoodFrames(received).size(), 50);
    }

    void aSilentLineReturnsNothingAtTheDeadline()
    {
        Win32SerialLine line;
        OpenOrFail(line, kSilentPort);
        QCOMPARE(line.Write(kStatusRequest, kWriteDeadlineMs), Win32SerialLine::WriteResult::Written);

        QElapsedTimer waited;
        waited.start();
        // On a silent line Read returns empty at the deadline and does not close the line.
        QCOMPARE(line.Read(QDeadlineTimer(300)), QByteArray());
        QVERIFY2(line.IsOpen(), LostText(line));
        // Read must really have waited; 290 ms leaves 10 ms for timer granularity.
        QVERIFY2(waited.elapsed() >= 290, qPrintable(QString::number(waited.elapsed())));
    }

    void outputTheLineDoesNotTakeIsRefused()
    {
        Win32SerialLine line;
        OpenOrFail(line, kSilentPort);
        // Far more than a pseudo-terminal's buffer holds while nobody reads.
        QCOMPARE(line.Write(QByteArray(1 << 20, 'x'), kConsoleWriteDeadlineMs), Win32SerialLine::WriteResult::TimedOut);
        QVERIFY(line.IsOpen());
    }

    void aMissingPortIsReportedMissing()
    {
        Win32SerialLine line;
        const auto problem = line.Open(kMissingPort, kGripperLine);
        QVERIFY(problem);
        QCOMPARE(problem->kind, PortProblem::Kind::Missing);
        // The problem names the requested port and carries a non-empty reason.
        QCOMPARE(problem->device, kMissingPort);
        QVERIFY(!problem->reason.isEmpty());
        QVERIFY(!line.IsOpen());
    }

    void aPortThatIsOpenIsBusy()
    {
        Win32SerialLine holder;
        OpenOrFail(holder, kBoardPort);
        Win32SerialLine line;
        const auto problem = line.Open(kBoardPort, kGripperLine);
        // Under Wine the second open succeeds, so the expected failure aborts the test at the next
        // check instead of failing it.
        if (RunningUnderWine())
            QEXPECT_FAIL("", "Wine 8 lets a COM port be opened again while it is open", Abort);
        QVERIFY(problem);
        QCOMPARE(problem->kind, PortProblem::Kind::Busy);
        QVERIFY(!line.IsOpen());
        // The refused second open must leave the first one undisturbed.
        QVERIFY(holder.IsOpen());
    }

    void aDeviceThatGoesAwayIsLost_data()
    {
        QTest::addColumn<QString>("port");
        QTest::addColumn<bool>("eventLoop");
        // Two ports because each device goes away after its first byte and cannot serve a second
        // run.
        QTest::newRow("while the event loop waits") << QStringLiteral("COM7") << true;
        QTest::newRow("while a blocking read waits") << QStringLiteral("COM8") << false;
    }
    void aDeviceThatGoesAwayIsLost()
    {
        QFETCH(QString, port);
        QFETCH(bool, eventLoop);
        Win32SerialLine line;
        OpenOrFail(line, port);
        QSignalSpy lost(&line, &Win32SerialLine::lost);
        // This one byte is what makes the device go away.
        QCOMPARE(line.Write("x", kWriteDeadlineMs), Win32SerialLine::WriteResult::Written);

        // Either path must notice the loss: the event loop by emitting lost, the blocking Read by
        // returning empty; the check below requires exactly one emission in both cases.
        if (eventLoop)
            QTRY_COMPARE_WITH_TIMEOUT(lost.size(), 1, 10000);
        else
            QCOMPARE(line.Read(QDeadlineTimer(10000)), QByteArray());
        QCOMPARE(lost.size(), 1);
        QVERIFY(!line.IsOpen());
        QCOMPARE(line.LostProblem().kind, PortProblem::Kind::Lost);
        QCOMPARE(line.LostProblem().device, port);
        QVERIFY(!line.LostProblem().reason.isEmpty());
        // Once lost, Write answers NotOpen.
        QCOMPARE(line.Write(kStatusRequest, kWriteDeadlineMs), Win32SerialLine::WriteResult::NotOpen);
    }
};

QTEST_GUILESS_MAIN(Win32SerialLineTest)
#include "tst_win_serial.moc"
