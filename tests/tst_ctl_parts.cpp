// varnexctl's judgement, output and waits on their own: when a grab counts
// as held or stopped, lines that stay well-formed whatever the values hold,
// and the waits on the link that end with a reply, at the deadline, or when
// the port is lost.

#include "ctl/Failure.h"
#include "ctl/GripJudge.h"
#include "ctl/LineMonitor.h"
#include "ctl/LineWait.h"
#include "ctl/Record.h"
#include "ctl/ReplyQueue.h"
#include "link/SerialLink.h"
#include "protocol/Commands.h"
#include "protocol/Replies.h"
#include "session/Session.h"
#include "support/PtyPair.h"
#include "vectors/ExampleFrames.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

#include <cstdio>
#include <cstring>

using namespace ctl;
using std::chrono::milliseconds;

// Registers the byte vector with Qt's meta-type system so a QTest data column can carry a whole
// frame, as frameRecordNamesEveryExample_data does.
Q_DECLARE_METATYPE(std::vector<std::uint8_t>)

namespace {

// What a RecordWriter puts out for the records, as text.
QByteArray Written(OutputFormat format, const std::vector<Record>& records)
{
    char* buffer = nullptr;
    std::size_t size = 0;
    // open_memstream is POSIX: the stream writes into a heap buffer that it grows itself, and
    // buffer and size hold their final values only after the stream is flushed or closed.
    std::FILE* out = ::open_memstream(&buffer, &size);
    RecordWriter writer(format, out);
    for (const Record& record : records)
        writer.Write(record);
    // Closing comes before the copy below because closing is what settles buffer and size; a copy
    // made first could miss text still held in the stream's own buffer.
    std::fclose(out);
    QByteArray text(buffer, qsizetype(size));
    // The buffer belongs to the memstream's allocation and is the caller's to free once the
    // QByteArray holds its own copy.
    std::free(buffer);
    return text;
}

// A monitor line's name and values: "grab speed=500 force=200".
QString Described(const Record& record)
{
    // The name field is put first wherever it sits in the record, and every other integer field
    // except address and bytes follows as key=value; fields of any other type are left out, so a
    // record with name "grab", speed 500 and force 200 reads "grab speed=500 force=200".
    QStringList words;
    for (const Field& field : record) {
        if (std::strcmp(field.key, "name") == 0)
            words.prepend(QString::fromStdString(std::get<std::string>(field.value)));
        else if (const auto* value = std::get_if<long long>(&field.value);
                 value && std::strcmp(field.key, "address") != 0 && std::strcmp(field.key, "bytes") != 0)
            words << QStringLiteral("%1=%2").arg(QLatin1String(field.key)).arg(*value);
    }
    return words.join(' ');
}

// Reads the vector's bytes as chars and copies them, so frames from the protocol encoders can be
// compared with what the pty reads or writes.
QByteArray Bytes(const std::vector<std::uint8_t>& bytes)
{
    return QByteArray(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size()));
}

// A command's session on a pty where the test plays the board.
struct BoardOnPty {
    // Members are built in declaration order: the pty must exist before the constructor opens its
    // slave side, and link must exist before session and wait, which are built from it; they are
    // destroyed in the reverse order.
    PtyPair pty;
    gripper::SerialLink link;
    gripper::Session session{link};
    LineWait wait{link};

    // The session opens the pty's slave path, given as both parts of the PortEntry; the test then
    // plays the board through the pty's other side.
    BoardOnPty() { session.Open(serial::PortEntry{pty.slavePath(), pty.slavePath()}); }
    // Every wait in these tests takes an absolute deadline, so this turns a span in milliseconds
    // into a SteadyClock point counted from now.
    SteadyClock::time_point In(int ms) const { return SteadyClock::now() + milliseconds(ms); }
};

}  // namespace

class CtlPartsTest : public QObject {
    Q_OBJECT

private slots:
    // Polls 50 ms apart: (opening, strain, threshold) each, and the outcome
    // after the last one. The lower limit is 0, the settle time 300 ms.
    void gripJudgement_data()
    {
        // Each poll is a list of two or three ints; when the third is absent, gripJudgement reads
        // the threshold as 200.
        QTest::addColumn<QList<QList<int>>>("polls");
        QTest::addColumn<int>("outcome");
        const int moving = int(GripOutcome::Moving);
        const int held = int(GripOutcome::Held);
        const int stopped = int(GripOutcome::Stopped);
        QTest::newRow("closing") << QList<QList<int>>{{900, 0, 200}, {850, 0, 200}, {800, 0, 200}} << moving;
        QTest::newRow("threshold reached") << QList<QList<int>>{{310, 150, 200}, {300, 200, 200}} << held;
        QTest::newRow("above threshold") << QList<QList<int>>{{300, 250, 200}} << held;
        // An opening of 0 equals the lower limit the judge is given, so the second poll counts as
        // Stopped.
        QTest::newRow("lower limit") << QList<QList<int>>{{50, 0, 200}, {0, 0, 200}} << stopped;
        // Squeezing: the opening stands still while the strain rises.
        QTest::newRow("squeezing")
            << QList<QList<int>>{{300, 10}, {300, 40}, {300, 80}, {300, 110}, {300, 140}, {300, 170}, {300, 190}}
            << moving;
        // Six polls span 0 to 250 ms, short of the 300 ms settle time, so the grab still counts as
        // Moving.
        QTest::newRow("stalled short of the settle time")
            << QList<QList<int>>{{300, 50}, {300, 50}, {300, 50}, {300, 50}, {300, 50}, {300, 50}} << moving;
        // Seven polls span 0 to 300 ms, so a stall that lasts exactly the settle time already
        // counts as Stopped.
        QTest::newRow("stalled for the settle time")
            << QList<QList<int>>{{300, 50}, {300, 50}, {300, 50}, {300, 50}, {300, 50}, {300, 50}, {300, 50}}
            << stopped;
        // The opening changes at the sixth poll (250 ms), so by the last poll (300 ms) the stall
        // has lasted only 50 ms.
        QTest::newRow("moving again restarts the settle time")
            << QList<QList<int>>{{300, 50}, {300, 50}, {300, 50}, {300, 50}, {300, 50}, {290, 50}, {290, 50}}
            << moving;
        // Strain 0 meets a threshold of 0, so reaching the threshold is inclusive, as the
        // 200-of-200 row also shows.
        QTest::newRow("threshold 0 holds at once") << QList<QList<int>>{{900, 0, 0}} << held;
    }

    void gripJudgement()
    {
        QFETCH(QList<QList<int>>, polls);
        QFETCH(int, outcome);
        // A lower limit of 0 and a settle time of 300 ms, which the data rows depend on.
        GripJudge judge(0, milliseconds(300));
        // A value-initialised time point; only the 50 ms steps between polls matter to the judge.
        const SteadyClock::time_point start{};
        GripOutcome last = GripOutcome::Moving;
        for (int i = 0; i < polls.size(); ++i) {
            const QList<int>& p = polls[i];
            // The third entry is the threshold, or 200 when the row gives only opening and strain.
            last = judge.Observe({p[0], p[1], p.value(2, 200)}, start + milliseconds(50 * i));
        }
        // Only the outcome after the last poll is checked; earlier outcomes may differ.
        QCOMPARE(int(last), outcome);
    }

    // Bytes in, frames out, however the bytes were cut into reads.
    void lineMonitorSortsTheStream_data()
    {
        QTest::addColumn<QByteArray>("stream");
        QTest::addColumn<QString>("kinds");
        QTest::newRow("reply split in two") << QByteArray::fromHex("EE16010714F4010008B80BDC") << "reply";
        QTest::newRow("repeated header byte") << QByteArray::fromHex("EEEE16010513E803E0FCE0")
                                              << "noise reply";
        QTest::newRow("headers inside a body") << QByteArray::fromHex("EE16010513EE16EE000B") << "reply";
        // A dropped frame shows its bytes up to the next frame found inside it.
        QTest::newRow("a reply cut short, then a whole one")
            << QByteArray::fromHex("EE160107141027" "EE16010714F4010008B80BDC") << "bad_checksum reply";
        QTest::newRow("a cut reply whose mix passes its checksum")
            << QByteArray::fromHex("EE16010714EC00" "EE16010714F4010008B80BDC") << "impossible_value reply";
        QTest::newRow("a value no board sends, headers inside")
            << QByteArray::fromHex("EE16010513EE1616EE21") << "impossible_value overlong noise";
        QTest::newRow("command then reply") << QByteArray::fromHex("EB9001011416EE16010513E803E0FCE0")
                                            << "command reply";
        QTest::newRow("noise around") << QByteArray::fromHex("0001EB9001011416AA") << "noise command noise";
        QTest::newRow("wrong checksum") << QByteArray::fromHex("EB9001011417EB9001011416") << "bad_checksum command";
        QTest::newRow("stray header") << QByteArray::fromHex("EE1601EE16010513E803E0FCE0") << "overlong reply";
        QTest::newRow("cut short at the end") << QByteArray::fromHex("EE160107") << "noise";
    }

    void lineMonitorSortsTheStream()
    {
        QFETCH(QByteArray, stream);
        QFETCH(QString, kinds);
        const auto when = std::chrono::system_clock::now();
        // Every read size from one byte up to the whole stream is tried, each on a fresh monitor,
        // so the frames found must not depend on where the reads were cut; a 12-byte stream with
        // cut 5 is fed as reads of 5, 5 and 2.
        for (int cut = 1; cut <= stream.size(); ++cut) {
            LineMonitor monitor;
            std::vector<SeenFrame> seen;
            for (int at = 0; at < stream.size(); at += cut) {
                // mid clips at the end, so the last read may be shorter than cut.
                const auto part = stream.mid(at, cut);
                for (SeenFrame& frame : monitor.Feed(reinterpret_cast<const std::uint8_t*>(part.constData()),
                                                     std::size_t(part.size()), when))
                    seen.push_back(frame);
            }
            // Finish reports whatever the monitor still holds once the stream ends; without it, a
            // trailing part frame such as the one in "cut short at the end" would go unreported.
            for (SeenFrame& frame : monitor.Finish(when))
                seen.push_back(frame);
            QStringList got;
            std::size_t bytes = 0;
            for (const SeenFrame& frame : seen) {
                // The kind's name is read from the second field of the frame's JSON record, which
                // must hold a string.
                got << QString::fromStdString(std::get<std::string>(FrameRecord(OutputFormat::Json, frame)[1].value));
                bytes += frame.bytes.size();
            }
            QCOMPARE(got.join(' '), kinds);
            // Summing the frame sizes catches a byte lost between frames or given to two of them.
            QCOMPARE(bytes, std::size_t(stream.size()));  // every byte accounted for, once
        }
    }

    // The monitor names every command and reply by the protocol's tables and
    // puts each value in the column of its field.
    void frameRecordNamesEveryExample_data()
    {
        QTest::addColumn<std::vector<std::uint8_t>>("frame");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("described");
        // Expected descriptions are listed in the same order as CommandExamples; the count check
        // below fails when an example is added without one here.
        const char* commands[] = {"status", "read_opening", "save", "zero", "release speed=500",
                                  "grab speed=500 force=200", "grab_hold speed=500 force=200",
                                  "set_opening max=1000 min=-800", "estop", "set_opening max=13000 min=-3000"};
        QCOMPARE(std::size(commands), vectors::CommandExamples().size());
        for (std::size_t i = 0; i < std::size(commands); ++i)
            QTest::addRow("command %s", vectors::CommandExamples()[i].name)
                << vectors::CommandExamples()[i].frame << int(FrameKind::Command) << QString::fromLatin1(commands[i]);
        // The same, in the order of ResponseExamples.
        const char* replies[] = {"read_opening max=1000 min=-800", "opening_limits max=1000 min=-800",
                                 "status opening=500 strain=2048 strain_threshold=3000",
                                 "read_opening max=5870 min=-4586"};
        QCOMPARE(std::size(replies), vectors::ResponseExamples().size());
        for (std::size_t i = 0; i < std::size(replies); ++i)
            QTest::addRow("reply %s", vectors::ResponseExamples()[i].name)
                << vectors::ResponseExamples()[i].frame << int(FrameKind::Reply) << QString::fromLatin1(replies[i]);
        // A command missing from the protocol's table is named "unknown" and shows no values.
        QTest::newRow("a command the table lacks")
            << std::vector<std::uint8_t>{0xEB, 0x90, 0x01, 0x01, 0x15, 0x17} << int(FrameKind::Command) << "unknown";
        // A frame too short for its values keeps its name, but no value columns are filled.
        QTest::newRow("a grab too short for its values")
            << std::vector<std::uint8_t>{0xEB, 0x90, 0x01, 0x03, 0x10, 0xF4, 0x01, 0x09} << int(FrameKind::Command)
            << "grab";
    }
    void frameRecordNamesEveryExample()
    {
        QFETCH(std::vector<std::uint8_t>, frame);
        QFETCH(int, kind);
        QFETCH(QString, described);
        const SeenFrame seen{FrameKind(kind), frame, std::chrono::system_clock::now()};
        // Described leaves out the address and bytes fields, so only the name and the decoded
        // values are compared.
        QCOMPARE(Described(FrameRecord(OutputFormat::Json, seen)), described);
    }

    void textJsonAndCsvLines()
    {
        // The second record has an empty value for opening, which each format must handle.
        const std::vector<Record> records = {
            {{"time", std::string("12:00:00.000"), false}, {"opening", 500LL}, {"strain_threshold", 3000LL}},
            {{"time", std::string("12:00:00.010"), false}, {"opening", FieldValue{}}, {"strain_threshold", -1LL}},
        };
        // Text output writes keys with spaces for underscores, two spaces between fields, and
        // drops a field with an empty value along with its name.
        QCOMPARE(Written(OutputFormat::Text, records),
                 QByteArray("12:00:00.000  opening 500  strain threshold 3000\n"
                            "12:00:00.010  strain threshold -1\n"));
        // JSON output also leaves the empty field out rather than writing null.
        QCOMPARE(Written(OutputFormat::Json, records),
                 QByteArray("{\"time\":\"12:00:00.000\",\"opening\":500,\"strain_threshold\":3000}\n"
                            "{\"time\":\"12:00:00.010\",\"strain_threshold\":-1}\n"));
        // CSV output takes its header from the records' keys and leaves an empty cell for the
        // empty value, so the columns stay aligned.
        QCOMPARE(Written(OutputFormat::Csv, records), QByteArray("time,opening,strain_threshold\n"
                                                                 "12:00:00.000,500,3000\n"
                                                                 "12:00:00.010,,-1\n"));
    }

    // Names from the system (a USB adapter's product string) may hold
    // anything; the line must still parse.
    void awkwardTextStaysWellFormed()
    {
        // The text holds a quote, a comma, a backslash, a newline, a tab and a control byte.
        const std::string awkward = "FTDI \"USB\", serial\\1\n\t\x01 ok";
        const Record record{{"product", awkward}, {"elapsed_ms", 1.5}};
        const QByteArray json = Written(OutputFormat::Json, {record});
        // Exactly one newline: the one inside the text must be escaped, or the record would split
        // over two lines.
        QCOMPARE(json.count('\n'), 1);
        QJsonParseError error{};
        const QJsonObject object = QJsonDocument::fromJson(json, &error).object();
        QCOMPARE(error.error, QJsonParseError::NoError);
        QCOMPARE(object.value("product").toString().toStdString(), awkward);
        QCOMPARE(object.value("elapsed_ms").toDouble(), 1.5);
        // In CSV the field is quoted, its inner quotes are doubled and the newline, tab and
        // control byte stay raw inside the quotes; the double is written with three decimals.
        QCOMPARE(Written(OutputFormat::Csv, {record}),
                 QByteArray("product,elapsed_ms\n\"FTDI \"\"USB\"\", serial\\1\n\t\x01 ok\",1.500\n"));
    }
    // The reply to the request sent ends the wait, decoded; a reply from
    // another board is not taken.
    void replyEndsTheWait()
    {
        BoardOnPty board;
        ReplyQueue replies(board.session, board.wait);
        board.session.Send(1, protocol::CMD_READ_STATUS);
        // The session must have written the encoded six-byte status command to the board.
        QCOMPARE(board.pty.Read(6), Bytes(protocol::EncodeCommand(1, protocol::CMD_READ_STATUS, {})));
        // The other board's reply arrives first in the same write, so NextOf has to pass over it
        // to reach the reply from address 1.
        board.pty.Write(Bytes(protocol::EncodeReply(2, protocol::CMD_READ_STATUS, {1, 2, 3}))
                        + Bytes(protocol::EncodeReply(1, protocol::CMD_READ_STATUS, {640, 120, 200})));
        // Only a reply to one of the listed commands ends this wait; the 5 s deadline just bounds
        // a failing run.
        const auto reply = replies.NextOf({protocol::CMD_READ_STATUS}, board.In(5000));
        QVERIFY(reply);
        QCOMPARE(int(reply->address), 1);
        QCOMPARE(std::get<protocol::GripperStatus>(reply->values).opening, 640);
        // A reply that was passed over is not left for later: a short wait afterwards gets
        // nothing.
        QVERIFY(!replies.Next(board.In(50)));
    }

    // Raw sends take every board's replies, frames and all.
    void rawRepliesKeepTheirFrames()
    {
        BoardOnPty board;
        // Built on the link with a frame length instead of the session: the queue's replies carry
        // the frame bytes and come from any address.
        ReplyQueue replies(board.link, board.wait, protocol::kMaxFrameLen);
        const QByteArray frame = Bytes(protocol::EncodeReply(7, protocol::CMD_READ_STATUS, {1, 2, 3}));
        board.pty.Write(frame);
        const auto reply = replies.Next(board.In(5000));
        QVERIFY(reply);
        QCOMPARE(int(reply->address), 7);
        // The frame comes back byte for byte as the board wrote it.
        QCOMPARE(Bytes(reply->frame), frame);
    }

    // Nothing comes: the wait ends at its deadline, with the link still
    // going (a frame waiting for its gap goes out meanwhile).
    void deadlineEndsTheWait()
    {
        BoardOnPty board;
        ReplyQueue replies(board.session, board.wait);
        board.session.Send(1, protocol::CMD_READ_STATUS);
        board.session.Send(1, protocol::CMD_READ_OPENING);
        // Nothing is written back, so the wait has to end at its 100 ms deadline with no reply.
        QVERIFY(!replies.Next(board.In(100)));
        // Both six-byte commands must have gone out during the wait, so the link keeps sending
        // while a wait runs.
        QCOMPARE(board.pty.Drain().size(), 12);
        board.wait.Sleep(board.In(20));
    }

    // The device goes away during the wait: it ends with the port lost, in
    // the words every command uses.
    void lostPortEndsTheWait()
    {
        BoardOnPty board;
        ReplyQueue replies(board.session, board.wait);
        board.session.Send(1, protocol::CMD_READ_STATUS);
        // Closing the pty's other side makes the port fail under the session while a reply is
        // still awaited.
        board.pty.CloseMaster();
        try {
            replies.Next(board.In(5000));
            // Reached only if Next returns normally, which this test counts as a failure.
            QFAIL("the wait did not end with the port lost");
        } catch (const Failure& failure) {
            // The failure carries the port-lost exit code, and its message starts with the port's
            // path.
            QCOMPARE(failure.code(), kExitPortLost);
            QVERIFY2(failure.message().startsWith(board.pty.slavePath())
                         && failure.message().contains(QLatin1String("the port went away")),
                     qPrintable(failure.message()));
        }
    }
};

// Runs the tests under a QCoreApplication, with no GUI.
QTEST_GUILESS_MAIN(CtlPartsTest)
#include "tst_ctl_parts.moc"
