// The serial link on a real pseudo-terminal. Sending: frames sent back to
// back leave in order, each the frame gap behind the one before, without the
// sender waiting; an emergency stop goes ahead of frames still waiting; a
// port closed or lost with frames waiting sends none of them. Receiving: a
// large read is taken over several turns of the event loop, every byte in
// order.

#include "link/SerialLink.h"
#include "protocol/Commands.h"
#include "protocol/LineConstants.h"
#include "protocol/Protocol.h"
#include "protocol/Replies.h"
#include "support/PtyPair.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTest>

#include <memory>

namespace {

QByteArray Frame(std::uint8_t code, const std::vector<int>& values = {})
{
    const std::vector<std::uint8_t> bytes = protocol::EncodeCommand(1, code, values);
    return QByteArray(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size()));
}

QByteArray Joined(const QList<QByteArray>& frames)
{
    QByteArray all;
    for (const QByteArray& frame : frames)
        all += frame;
    return all;
}

// A link open on a fresh pty, with the time each frame left.
struct OpenLink {
    PtyPair pty;
    gripper::SerialLink link;
    QList<QByteArray> sent;
    QList<qint64> sentAtNs;
    QElapsedTimer clock;

    OpenLink()
    {
        clock.start();
        link.Open(serial::PortEntry{QStringLiteral("pty"), pty.slavePath()});
        QObject::connect(&link, &gripper::Link::BytesSent, [this](const QByteArray& bytes) {
            sent.append(bytes);
            sentAtNs.append(clock.nsecsElapsed());
        });
    }
};

const QByteArray kStatus = Frame(protocol::CMD_READ_STATUS);
const QByteArray kGrab = Frame(protocol::CMD_GRAB, {500, 200});
const QByteArray kRelease = Frame(protocol::CMD_RELEASE, {300});
const QByteArray kSave = Frame(protocol::CMD_SAVE_PARAMS);
const QByteArray kStop = Frame(protocol::CMD_ESTOP);

}  // namespace

class SerialLinkTest : public QObject {
    Q_OBJECT

private slots:
    void framesLeaveInOrderTheGapApartWithoutWaiting()
    {
        OpenLink open;
        const QList<QByteArray> frames{kStatus, kGrab, kRelease, kSave, kStatus, kGrab};
        for (const QByteArray& frame : frames)
            open.link.Send(frame);
        // The first frame went through at once; the others wait their turn.
        QCOMPARE(open.sent, QList<QByteArray>{kStatus});

        const QByteArray expected = Joined(frames);
        QCOMPARE(open.pty.AwaitWhileRunning(int(expected.size())), expected);
        QCOMPARE(open.sent, frames);
        for (int i = 1; i < open.sentAtNs.size(); ++i)
            QVERIFY2(open.sentAtNs[i] - open.sentAtNs[i - 1] >= qint64{protocol::kFrameGapMs} * 1000000,
                     qPrintable(QStringLiteral("frame %1 left %2 ns after the one before")
                                    .arg(i)
                                    .arg(open.sentAtNs[i] - open.sentAtNs[i - 1])));
    }

    void emergencyStopGoesAheadOfWaitingFrames_data()
    {
        QTest::addColumn<QList<QByteArray>>("sends");
        QTest::addColumn<QList<QByteArray>>("line");
        QTest::newRow("behind three") << QList<QByteArray>{kStatus, kGrab, kRelease, kSave, kStop}
                                      << QList<QByteArray>{kStatus, kStop, kGrab, kRelease, kSave};
        QTest::newRow("two stops keep their order")
            << QList<QByteArray>{kGrab, kRelease, kStop, kSave, kStop}
            << QList<QByteArray>{kGrab, kStop, kStop, kRelease, kSave};
        QTest::newRow("nothing waiting: goes at once") << QList<QByteArray>{kStop, kGrab}
                                                       << QList<QByteArray>{kStop, kGrab};
    }
    void emergencyStopGoesAheadOfWaitingFrames()
    {
        QFETCH(QList<QByteArray>, sends);
        QFETCH(QList<QByteArray>, line);
        OpenLink open;
        for (const QByteArray& frame : sends)
            open.link.Send(frame);
        const QByteArray expected = Joined(line);
        QCOMPARE(open.pty.AwaitWhileRunning(int(expected.size())), expected);
        QCOMPARE(open.sent, line);
    }

    // A closed port sends nothing: frames still waiting are dropped, and the
    // next opening starts with an empty queue and a quiet line.
    void closingDropsWaitingFrames()
    {
        OpenLink open;
        open.link.Send(kStatus);
        open.link.Send(kGrab);
        open.link.Send(kRelease);
        open.link.Close();
        QTest::qWait(20);
        QCOMPARE(open.sent, QList<QByteArray>{kStatus});
        QCOMPARE(open.pty.Drain(), kStatus);
        QVERIFY_THROWS_EXCEPTION(serial::CommError, open.link.Send(kSave));

        open.link.Open(serial::PortEntry{QStringLiteral("pty"), open.pty.slavePath()});
        open.link.Send(kSave);
        QCOMPARE(open.sent, (QList<QByteArray>{kStatus, kSave}));
        QCOMPARE(open.pty.Read(int(kSave.size())), kSave);
    }

    void lostPortDropsWaitingFrames()
    {
        OpenLink open;
        QSignalSpy lost(&open.link, &gripper::Link::Lost);
        open.link.Send(kStatus);
        open.link.Send(kGrab);
        open.link.Send(kRelease);
        open.pty.CloseMaster();
        QVERIFY(lost.wait(2000));
        QTest::qWait(20);
        QCOMPARE(open.sent, QList<QByteArray>{kStatus});
        QVERIFY_THROWS_EXCEPTION(serial::CommError, open.link.Send(kSave));
    }

    // A read of a few kilobytes gives the thread back between shares: work
    // posted while the first share is handled runs before the last one, and
    // every byte and every reply still comes, in order.
    void largeReadIsTakenOverSeveralTurns()
    {
        OpenLink open;
        open.link.SetBoardId(1);
        QByteArray replies;
        for (int i = 0; i < 400; ++i) {
            const std::vector<std::uint8_t> reply = protocol::EncodeReply(1, protocol::CMD_READ_STATUS, {i, 100, 200});
            replies.append(reinterpret_cast<const char*>(reply.data()), qsizetype(reply.size()));
        }
        QByteArray received;
        QList<int> openings;
        qsizetype receivedWhenPostedRan = -1;
        gripper::SerialLink* link = &open.link;
        QObject::connect(link, &gripper::Link::BytesReceived, [&received, &receivedWhenPostedRan, link](const QByteArray& bytes) {
            if (received.isEmpty())
                QMetaObject::invokeMethod(
                    link, [&received, &receivedWhenPostedRan] { receivedWhenPostedRan = received.size(); },
                    Qt::QueuedConnection);
            received += bytes;
        });
        QObject::connect(&open.link, &gripper::Link::ReplyDecoded,
                         [&](int, int, const protocol::DecodedResponse& values) {
                             const auto* status = std::get_if<protocol::GripperStatus>(&values);
                             openings.append(status ? status->opening : -1);
                         });
        open.pty.Write(replies.left(4000));
        QTRY_COMPARE(received.size(), 4000);
        QVERIFY2(receivedWhenPostedRan >= 0 && receivedWhenPostedRan < 4000,
                 qPrintable(QString::number(receivedWhenPostedRan)));
        open.pty.Write(replies.mid(4000));
        QTRY_COMPARE(received.size(), replies.size());
        QCOMPARE(received, replies);
        QCOMPARE(openings.size(), 400);
        for (int i = 0; i < openings.size(); ++i)
            QCOMPARE(openings[i], i);
    }
};

QTEST_GUILESS_MAIN(SerialLinkTest)
#include "tst_serial_link.moc"
