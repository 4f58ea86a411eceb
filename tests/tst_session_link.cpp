// The gripper session and its link on their own, over real pseudo-terminals
// and the simulator's published port: frames and their pacing (the frame
// gap, waived once the board has answered), the emergency stop ahead of
// waiting frames, nothing sent into a closed or lost port, large reads taken
// over several turns; status polling Off/On/Held with one request a tick and
// no catch-up, the silence of a board that stopped answering and its end,
// and polling resumed when a lost port comes back.

#include "link/SerialLink.h"
#include "protocol/Commands.h"
#include "protocol/LineConstants.h"
#include "protocol/Protocol.h"
#include "protocol/Replies.h"
#include "serial/PortDiscovery.h"
#include "session/Session.h"
#include "support/PtyPair.h"
#include "support/SimProcess.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTest>

#include <memory>

Q_DECLARE_METATYPE(gripper::Session::Polling)

namespace {

using Polling = gripper::Session::Polling;

QByteArray Bytes(const std::vector<std::uint8_t>& bytes)
{
    return QByteArray(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size()));
}

QByteArray Frame(std::uint8_t code, const std::vector<int>& values = {})
{
    return Bytes(protocol::EncodeCommand(1, code, values));
}

QByteArray StatusReply(int opening)
{
    return Bytes(protocol::EncodeReply(1, protocol::CMD_READ_STATUS, {opening, 100, 200}));
}

QByteArray Joined(const QList<QByteArray>& frames)
{
    QByteArray all;
    for (const QByteArray& frame : frames)
        all += frame;
    return all;
}

// The board's answer, taken by the link at once (no pty between).
void Answer(gripper::SerialLink& link, const QByteArray& bytes)
{
    for (const char b : bytes)
        link.FeedRxByte(std::uint8_t(b));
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

// A session on an open link whose front end sends board 1 a status request
// each time one is due, as the console and varnexctl do.
struct PollingSession : OpenLink {
    gripper::Session session{link};
    QSignalSpy states{&session, &gripper::Session::PollingChanged};
    QSignalSpy silence{&session, &gripper::Session::SilenceChanged};

    PollingSession()
    {
        QObject::connect(&session, &gripper::Session::PollDue,
                         [this] { session.Send(1, protocol::CMD_READ_STATUS); });
    }
    // The status requests on the line within `ms`.
    int RequestsWithin(int ms)
    {
        pty.Drain(0);
        const int before = int(sent.size());
        QTest::qWait(ms);
        return int(sent.size()) - before;
    }
};

const QByteArray kStatus = Frame(protocol::CMD_READ_STATUS);
const QByteArray kGrab = Frame(protocol::CMD_GRAB, {500, 200});
const QByteArray kRelease = Frame(protocol::CMD_RELEASE, {300});
const QByteArray kSave = Frame(protocol::CMD_SAVE_PARAMS);
const QByteArray kStop = Frame(protocol::CMD_ESTOP);

}  // namespace

class SessionLinkTest : public QObject {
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

    // A reply means the board has taken the frame before: the next frame
    // goes at once, and so does one that was waiting for its gap. Without a
    // reply, the gap holds.
    void answeredFrameNeedNotWaitOutTheGap()
    {
        OpenLink open;
        open.link.SetBoardId(1);
        open.link.Send(kStatus);
        Answer(open.link, StatusReply(500));
        open.link.Send(kGrab);
        QCOMPARE(open.sent, (QList<QByteArray>{kStatus, kGrab}));

        // Unanswered, the next frame waits; the answer lets it go, and the
        // one behind it waits its gap.
        open.link.Send(kRelease);
        open.link.Send(kStatus);
        QCOMPARE(open.sent.size(), 2);
        Answer(open.link, StatusReply(400));
        QTRY_COMPARE_WITH_TIMEOUT(open.sent.size(), 4, 1000);
        QCOMPARE(open.sent.mid(2), (QList<QByteArray>{kRelease, kStatus}));
        QVERIFY(open.sentAtNs[3] - open.sentAtNs[2] >= qint64{protocol::kFrameGapMs} * 1000000);
        const QByteArray expected = Joined({kStatus, kGrab, kRelease, kStatus});
        QCOMPARE(open.pty.AwaitWhileRunning(int(expected.size())), expected);
    }

    // A reply from another board, or a frame that fails its checksum, says
    // nothing of the frame sent: the gap holds.
    void onlyAGoodReplyWaivesTheGap_data()
    {
        QTest::addColumn<QByteArray>("answer");
        QByteArray bad = StatusReply(500);
        bad[bad.size() - 1] = char(bad[bad.size() - 1] ^ 0x5a);
        QTest::newRow("another board") << Bytes(protocol::EncodeReply(2, protocol::CMD_READ_STATUS, {1, 2, 3}));
        QTest::newRow("bad checksum") << bad;
    }
    void onlyAGoodReplyWaivesTheGap()
    {
        QFETCH(QByteArray, answer);
        OpenLink open;
        open.link.SetBoardId(1);
        open.link.Send(kStatus);
        Answer(open.link, answer);
        open.link.Send(kGrab);
        QCOMPARE(open.sent.size(), 1);
        QTRY_COMPARE_WITH_TIMEOUT(open.sent.size(), 2, 1000);
        QVERIFY(open.sentAtNs[1] - open.sentAtNs[0] >= qint64{protocol::kFrameGapMs} * 1000000);
    }

    // Off until switched on; On sends one request a tick; a closing holds
    // it with no tick running; switching off from Held is Off.
    void pollingStatesAndOneRequestATick()
    {
        PollingSession s;
        QCOMPARE(s.session.polling(), Polling::Off);
        QCOMPARE(s.RequestsWithin(120), 0);

        s.session.StartPolling(20);
        QCOMPARE(s.session.polling(), Polling::On);
        const int requests = s.RequestsWithin(300);
        QVERIFY2(requests >= 8 && requests <= 16, qPrintable(QString::number(requests)));

        s.session.Close();
        QCOMPARE(s.session.polling(), Polling::Held);
        QCOMPARE(s.RequestsWithin(120), 0);
        s.session.StopPolling();
        QCOMPARE(s.session.polling(), Polling::Off);
        QCOMPARE(s.states.size(), 3);
        QCOMPARE(s.states.at(1).at(0).value<Polling>(), Polling::Held);
    }

    // Ticks the event loop could not run are not made up with a burst.
    void lateTicksAreNotCaughtUp()
    {
        PollingSession s;
        s.session.StartPolling(20);
        QTRY_VERIFY_WITH_TIMEOUT(!s.sent.isEmpty(), 1000);
        const qsizetype before = s.sent.size();
        QTest::qSleep(200);  // ten ticks' worth with no event loop
        QTest::qWait(30);
        QVERIFY2(s.sent.size() - before <= 3, qPrintable(QString::number(s.sent.size() - before)));
    }

    // While polling, a second without a valid reply is silence; the next
    // reply ends it. Replies from another board do not.
    void silenceAndItsEnd()
    {
        PollingSession s;
        s.session.StartPolling(50);
        QVERIFY(!s.session.silent());
        s.pty.Write(Bytes(protocol::EncodeReply(2, protocol::CMD_READ_STATUS, {1, 2, 3})));
        QVERIFY(s.silence.wait(2500));
        QVERIFY(s.session.silent());
        QCOMPARE(s.silence.size(), 1);

        QSignalSpy replies(&s.session, &gripper::Session::ReplyDecoded);
        s.pty.Write(StatusReply(700));
        QVERIFY(s.silence.wait(2000));
        QVERIFY(!s.session.silent());
        QCOMPARE(replies.size(), 1);

        // Polling stopped, nothing is awaited.
        s.session.StopPolling();
        QTest::qWait(1200);
        QVERIFY(!s.session.silent());
        QCOMPARE(s.silence.size(), 2);
    }

    // The simulator's published port lost while polling: polling is held,
    // the port awaited; once it is back the port reopens and polling goes
    // on, and the board answers.
    void lostPortBackResumesPolling()
    {
        auto sim = std::make_unique<SimProcess>(QStringLiteral("SIMSESSION"), QStringList{"--quiet"});
        gripper::SerialLink link;
        gripper::Session session(link);
        QObject::connect(&session, &gripper::Session::PollDue, [&] { session.Send(1, protocol::CMD_READ_STATUS); });
        std::optional<serial::PortEntry> port;
        for (const serial::PortEntry& entry : serial::DiscoverPorts()) {
            if (entry.name == QLatin1String("SIMSESSION"))
                port = entry;
        }
        QVERIFY(port);
        session.Open(*port);
        session.StartPolling();
        QSignalSpy replies(&session, &gripper::Session::ReplyDecoded);
        QVERIFY(replies.wait(2000));

        QSignalSpy lost(&link, &gripper::Link::Lost);
        sim.reset();  // pulled
        QVERIFY(lost.wait(5000));
        QCOMPARE(lost.at(0).at(1).toBool(), true);
        QCOMPARE(session.polling(), Polling::Held);
        QVERIFY(link.awaitedPort());

        QSignalSpy back(&link, &gripper::Link::Back);
        sim = std::make_unique<SimProcess>(QStringLiteral("SIMSESSION"), QStringList{"--quiet"});
        QVERIFY(back.wait(5000));
        QCOMPARE(session.polling(), Polling::On);
        replies.clear();
        QVERIFY(replies.wait(2000));
    }
};

QTEST_GUILESS_MAIN(SessionLinkTest)
#include "tst_session_link.moc"
