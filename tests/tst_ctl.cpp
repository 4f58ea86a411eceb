// varnexctl as a script runs it: the real program against the simulator's
// process and against a pseudo-terminal where the test plays the board.
// Frames on the line, decoded values, every exit code from a real case.

#include "protocol/FrameCodec.h"
#include "support/PtyPair.h"
#include "support/SimProcess.h"
#include "vectors/ExampleFrames.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <functional>
#include <sys/resource.h>
#include <unistd.h>
#include <memory>

namespace {

// The name under which SimProcess publishes the simulated board. Tests pass it to --port, and
// portsListsTheSimulator looks for it in the port list.
const QString kSimPort = QStringLiteral("SIMCTL");

// Copies the example vectors' byte lists into QByteArray so they compare directly with what is
// read from or written to the pty.
QByteArray Bytes(const std::vector<std::uint8_t>& bytes)
{
    return QByteArray(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size()));
}

// A linear search by name through the shared command examples. An unknown name stops the whole run
// with qFatal, so a misspelt data row can never compare against an empty frame.
const vectors::CommandExample& CommandExample(const char* name)
{
    for (const auto& example : vectors::CommandExamples()) {
        if (qstrcmp(example.name, name) == 0)
            return example;
    }
    qFatal("no command example %s", name);
}

// The same search over the response examples, with the same fatal stop on an unknown name.
const vectors::ResponseExample& ResponseExample(const char* name)
{
    for (const auto& example : vectors::ResponseExamples()) {
        if (qstrcmp(example.name, name) == 0)
            return example;
    }
    qFatal("no response example %s", name);
}

// One run of varnexctl, started now and read when it ends.
class Ctl {
public:
    // `redirect`, when given, sends stdout elsewhere than to the test.
    explicit Ctl(const QStringList& arguments, const std::function<void(QProcess&)>& redirect = {})
    {
        // VARNEXCTL_PATH comes from the build, so every test runs the real program rather than
        // linking its code.
        m_process.setProgram(QStringLiteral(VARNEXCTL_PATH));
        m_process.setArguments(arguments);
        // The redirect runs before start(), so output files, piping to another process and child
        // modifiers all apply to this very launch.
        if (redirect)
            redirect(m_process);
        m_process.start();
        // A program that cannot start is fatal for the run rather than one failed test, since
        // every later check would be meaningless.
        if (!m_process.waitForStarted(5000))
            qFatal("varnexctl did not start: %s", qPrintable(m_process.errorString()));
    }
    // A test that fails part way returns early. Killing a still-running program here keeps it from
    // holding the port, or the simulator's lock, into the next test.
    ~Ctl()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished(5000);
        }
    }

    // Waits for the end (failing the test rather than hanging) and returns the exit code.
    int Finish(int timeoutMs = 15000)
    {
        // On a timeout the program is killed and -1 is returned. No data row expects -1, so a hang
        // shows as a failed comparison instead of a stuck run.
        if (!m_process.waitForFinished(timeoutMs)) {
            m_process.kill();
            m_process.waitForFinished(5000);
            return -1;
        }
        // The channels are drained into the members, so output gathered by earlier Lines() or
        // err() calls made while polling is kept.
        m_out += m_process.readAllStandardOutput();
        m_err += m_process.readAllStandardError();
        // A crash, or death by an unhandled signal, yields -1. An expected 130 or 143 therefore
        // proves the program caught the signal and chose that exit code itself.
        return m_process.exitStatus() == QProcess::NormalExit ? m_process.exitCode() : -1;
    }
    bool Running() const { return m_process.state() == QProcess::Running; }
    void Interrupt() { Signal(SIGINT); }
    // A raw POSIX kill on the child's pid, so SIGINT and SIGTERM reach the program just as a shell
    // would deliver them.
    void Signal(int signal) { ::kill(static_cast<pid_t>(m_process.processId()), signal); }

    // The output lines so far (all of them once finished).
    QList<QByteArray> Lines()
    {
        // readAllStandardOutput empties the channel each time, so the text is accumulated. That
        // lets QTRY loops call Lines() again and again without losing earlier lines.
        m_out += m_process.readAllStandardOutput();
        QList<QByteArray> lines = m_out.split('\n');
        // Output ending in a newline leaves an empty last piece, which is dropped. So "a\nb\n"
        // gives two lines, and no output at all gives an empty list.
        if (!lines.isEmpty() && lines.last().isEmpty())
            lines.removeLast();
        return lines;
    }
    QString err()
    {
        // Accumulated like stdout, so comparisons such as ctl.err().mid(before.size()) can look at
        // only what came after a given moment.
        m_err += m_process.readAllStandardError();
        return QString::fromLocal8Bit(m_err);
    }
    // Joins the lines with '\n', so the trailing newline is gone and single-line output compares
    // equal to text like "max 900  min -100".
    QString out() { return QString::fromLocal8Bit(Lines().join('\n')); }

private:
    QProcess m_process;
    QByteArray m_out;
    QByteArray m_err;
};

// On bad input it only warns and returns an empty object (what object() gives for an invalid
// document). The test then fails on a missing or different key instead of crashing.
QJsonObject JsonLine(const QByteArray& line)
{
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(line, &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        qWarning("not a JSON object: %s", line.constData());
    return doc.object();
}

// A status reply from board 1, as the board writes it.
QByteArray StatusReply(int opening, int strain, int threshold)
{
    // Encoded by the same FrameCodec the program uses, with the board address fixed at 1 and the
    // three values in the order opening, strain, threshold.
    return Bytes(protocol::EncodeFrame(protocol::kResponseHeader, 1, protocol::CMD_READ_STATUS,
                                       {opening, strain, threshold}));
}

}  // namespace

class CtlTest : public QObject {
    Q_OBJECT

private slots:
    void helpNamesEveryCommandAndExitCode()
    {
        Ctl ctl({QStringLiteral("--help")});
        QCOMPARE(ctl.Finish(), 0);
        const QString help = ctl.out();
        // The exit-status lines are matched with their two-space indent and their wording, so the
        // help text's layout is pinned as well as its words.
        for (const char* word : {"ports", "status", "release", "grab", "set-opening", "read-opening", "save",
                                 "estop", "zero", "send HEX", "monitor", "--port", "--board", "--timeout",
                                 "--format", "--watch", "--interval", "--count", "--wait", "--hold", "Exit status:",
                                 "  5  the port went away", "  6  the output could not be written",
                                 "  130  interrupted by Ctrl+C"})
            QVERIFY2(help.contains(QLatin1String(word)), word);
        Ctl version({QStringLiteral("--version")});
        QCOMPARE(version.Finish(), 0);
        QVERIFY(version.out().startsWith(QStringLiteral("varnexctl ")));
    }

    // Every command's frame on the line, byte for byte, and what it does
    // when nobody answers: a command that waits for a reply ends with 3.
    void framesOnTheLine_data()
    {
        // Each row pairs a command line with the exact frame the shared examples hold for it and
        // the exit code expected with no board answering. A command that waits for a reply ends
        // with 3; one that only sends ends with 0.
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QByteArray>("frame");
        QTest::addColumn<int>("exitCode");
        const auto row = [](const char* example, const QString& args, int exitCode) {
            QTest::newRow(example) << args.split(' ') << Bytes(CommandExample(example).frame) << exitCode;
        };
        row("read status", "status", 3);
        row("read opening", "read-opening", 3);
        row("save params", "save", 0);
        row("zero cal", "zero", 0);
        row("release 500", "release --speed 500", 0);
        row("grab 500/200", "grab --speed 500 --force 200", 0);
        row("grab hold 500/200", "grab --force 200 --speed 500 --hold", 0);
        row("set opening 1000/-800", "set-opening --max 1000 --min -800", 3);
        row("set opening 13000/-3000", "set-opening --max=13000 --min=-3000", 3);
        row("estop broadcast", "estop --board 255", 0);
        // The console's starting values are the defaults.
        QTest::newRow("grab defaults") << QStringList{"grab"} << Bytes(CommandExample("grab 500/200").frame) << 0;
        // send takes the body in arguments of one or more bytes each. Wrapped into a frame, this
        // body must give the same bytes as the "grab 500/200" example. It ends with 3 because send
        // waits for a reply and none comes.
        QTest::newRow("send body") << QStringList{"send", "01", "0510", "F401C800"}
                                   << Bytes(CommandExample("grab 500/200").frame) << 3;
    }

    void framesOnTheLine()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QByteArray, frame);
        QFETCH(int, exitCode);
        PtyPair pty;
        // The short 150 ms timeout keeps the no-answer rows quick, and the same number must appear
        // in the error message checked below.
        Ctl ctl(arguments + QStringList{"--port", pty.slavePath(), "--timeout", "150"});
        // Reads exactly the frame's length within 5 s. Comparing the hex forms gives a readable
        // difference when a byte is wrong.
        QCOMPARE(pty.Read(int(frame.size()), 5000).toHex(' '), frame.toHex(' '));
        QCOMPARE(ctl.Finish(), exitCode);
        // After the program has ended, 20 ms of silence shows that it sent one frame only, with no
        // retry and no second frame.
        QCOMPARE(pty.Drain(20).toHex(' '), QByteArray());
        if (exitCode == 3)
            QVERIFY2(ctl.err().contains(QStringLiteral("within 150 ms")), qPrintable(ctl.err()));
    }

    // The commands that only send print nothing as text; as JSON or CSV one
    // record of the frame that went out, as monitor shows a command.
    void sendOnlyCommandsRecordWhatWasSent_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QByteArray>("frame");
        QTest::addColumn<QString>("format");
        // Each example gives three rows, one per output format, named like "save params, json".
        const auto rows = [](const char* example, const QString& args) {
            for (const char* format : {"text", "json", "csv"})
                QTest::addRow("%s, %s", example, format)
                    << args.split(' ') << Bytes(CommandExample(example).frame) << QString::fromLatin1(format);
        };
        rows("save params", "save");
        rows("zero cal", "zero");
        rows("estop broadcast", "estop --board 255");
        rows("release 500", "release --speed 500");
        rows("grab 500/200", "grab --speed 500 --force 200");
        rows("grab hold 500/200", "grab --speed 500 --force 200 --hold");
    }
    void sendOnlyCommandsRecordWhatWasSent()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QByteArray, frame);
        QFETCH(QString, format);
        PtyPair pty;
        Ctl ctl(arguments + QStringList{"--port", pty.slavePath(), "--format", format});
        QCOMPARE(pty.Read(int(frame.size()), 5000).toHex(' '), frame.toHex(' '));
        QCOMPARE(ctl.Finish(), 0);
        const QList<QByteArray> lines = ctl.Lines();
        // The record's frame field is upper-case hex with single spaces, the same form as the
        // reply frame checked in sendPrintsEveryReply.
        const QByteArray hex = frame.toHex(' ').toUpper();
        if (format == QLatin1String("text")) {
            QCOMPARE(lines, QList<QByteArray>());
        } else if (format == QLatin1String("json")) {
            QCOMPARE(lines.size(), 1);
            const QJsonObject record = JsonLine(lines[0]);
            QCOMPARE(record.value("kind").toString(), QStringLiteral("command"));
            // Byte 2 of a frame is the address and byte 4 the command code, as the reply "EE 16 01
            // 07 14 …" in sendPrintsEveryReply shows with address 01 and code 14.
            QCOMPARE(record.value("address").toInt(), int(quint8(frame[2])));
            QCOMPARE(record.value("code").toString(),
                     QStringLiteral("0x") + QString::number(quint8(frame[4]), 16).toUpper().rightJustified(2, QLatin1Char('0')));
            QCOMPARE(record.value("frame").toString(), QString::fromLatin1(hex));
            if (arguments.contains("--speed"))
                QCOMPARE(record.value("speed").toInt(), 500);
            if (arguments.contains("--force"))
                QCOMPARE(record.value("force").toInt(), 200);
            // The time must parse as ISO 8601 with milliseconds. An invalid QDateTime would mean
            // the field is missing or in another form.
            QVERIFY(QDateTime::fromString(record.value("time").toString(), Qt::ISODateWithMs).isValid());
        } else {
            // CSV gives a header and one row. The row ends with the frame's hex, which contains
            // spaces but no commas, so both lines split into the same number of columns.
            QCOMPARE(lines.size(), 2);
            QVERIFY2(lines[0].startsWith("time,kind,address,code,"), lines[0].constData());
            QVERIFY2(lines[1].endsWith("," + hex), lines[1].constData());
            QCOMPARE(lines[1].split(',').size(), lines[0].split(',').size());
        }
    }

    // --port with nothing after it names no port: refused, never taken for
    // "the only port listed" (here the simulator's).
    void emptyPortIsRefused_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::newRow("status --port ''") << QStringList{"status", "--port", ""};
        QTest::newRow("estop --port=") << QStringList{"estop", "--port="};
        QTest::newRow("grab --port ' '") << QStringList{"grab", "--port", " "};
    }
    void emptyPortIsRefused()
    {
        QFETCH(QStringList, arguments);
        // The simulator runs so that exactly one port is listed. If an empty or blank name fell
        // back to that port, the command would succeed rather than end with 2.
        SimProcess sim(kSimPort, {"--quiet"});
        Ctl ctl(arguments);
        QCOMPARE(ctl.Finish(), 2);
        QVERIFY2(ctl.err().contains(QStringLiteral("names no port")), qPrintable(ctl.err()));
        QCOMPARE(ctl.out(), QString());
    }

    // A value out of range ends with 2 and a message naming the option and
    // its range, and nothing reaches the line.
    void refusedValuesSendNothing_data()
    {
        QTest::addColumn<QString>("arguments");
        QTest::addColumn<QString>("message");
        QTest::newRow("speed 0") << "release --speed 0" << "--speed 0 is not a whole number from 1 to 1000";
        QTest::newRow("speed 1001") << "grab --speed 1001" << "--speed 1001 is not a whole number from 1 to 1000";
        QTest::newRow("speed -5") << "release --speed -5" << "from 1 to 1000";
        QTest::newRow("speed text") << "release --speed 500rpm" << "--speed 500rpm";
        QTest::newRow("force -1") << "grab --force -1" << "--force -1 is not a whole number from 0 to 1000";
        // With two bad values given, the message is only required to name --force.
        QTest::newRow("force first") << "grab --force 1001 --speed 0" << "--force 1001";
        QTest::newRow("max 13001") << "set-opening --max 13001 --min 0" << "--max 13001 is not a whole number from -3000 to 13000";
        QTest::newRow("min -3001") << "set-opening --max 10 --min -3001" << "--min -3001";
        QTest::newRow("min = max") << "set-opening --max 100 --min 100" << "--min 100 must be below --max 100";
        QTest::newRow("min missing") << "set-opening --max 100" << "needs both --max and --min";
        QTest::newRow("board 0") << "status --board 0" << "--board 0 is not a whole number from 1 to 255";
        QTest::newRow("board 256") << "save --board 256" << "--board 256";
        QTest::newRow("status broadcast") << "status --board 255" << "no board answers the broadcast address";
        QTest::newRow("wait broadcast") << "grab --wait --board 255" << "grab --wait needs a reply";
        QTest::newRow("format") << "status --format xml" << "--format xml: choose text, json or csv";
        QTest::newRow("command") << "squeeze" << "unknown command squeeze";
        QTest::newRow("option") << "status --colour" << "Unknown option 'colour'";
        QTest::newRow("option elsewhere") << "release --force 10" << "--force does not go with release";
        // The body here is two bytes, below the three-byte minimum the message names.
        QTest::newRow("send short") << "send 01 01" << "3 to 253 bytes";
        QTest::newRow("send odd") << "send 0101 4" << "send: 4 is not";
        QTest::newRow("interval") << "status --interval 10" << "go with status --watch";
        QTest::newRow("speed twice") << "release --speed 500 --speed 600" << "--speed is given more than once";
        QTest::newRow("same value twice") << "grab --force 200 --force=200" << "--force is given more than once";
        QTest::newRow("flag twice") << "grab --hold --hold" << "--hold is given more than once";
        QTest::newRow("format twice") << "status --format json --format csv" << "--format is given more than once";
        // The test gives --port after these.
        QTest::newRow("port twice") << "estop --port /dev/null" << "--port is given more than once";
        QTest::newRow("help twice") << "status -h -h" << "-h is given more than once";
    }

    void refusedValuesSendNothing()
    {
        QFETCH(QString, arguments);
        QFETCH(QString, message);
        PtyPair pty;
        // Every refused row must end with 2, print nothing on stdout and leave the pty silent, so
        // checking happens before any frame is written.
        Ctl ctl(arguments.split(' ') + QStringList{"--port", pty.slavePath()});
        QCOMPARE(ctl.Finish(), 2);
        QVERIFY2(ctl.err().contains(message), qPrintable(ctl.err()));
        QCOMPARE(ctl.out(), QString());
        QCOMPARE(pty.Drain(50), QByteArray());
    }

    // The board's replies, decoded from the shared example frames.
    void repliesDecoded_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QString>("json");
        const auto row = [](const char* example, const char* command, const char* json) {
            QTest::newRow(example) << command << Bytes(ResponseExample(example).frame) << json;
        };
        // Two response examples decode to the same limits, so both are held to the same JSON.
        row("status 500/2048/3000", "status", R"({"opening":500,"strain":2048,"strain_threshold":3000})");
        row("read opening 1000/-800", "read-opening", R"({"max":1000,"min":-800})");
        row("opening limits 1000/-800", "read-opening", R"({"max":1000,"min":-800})");
    }

    void repliesDecoded()
    {
        QFETCH(QString, command);
        QFETCH(QByteArray, reply);
        QFETCH(QString, json);
        PtyPair pty;
        Ctl ctl({command, "--port", pty.slavePath(), "--format", "json"});
        // A status or read-opening request is 6 bytes. Waiting for it means the program is
        // listening before the reply is written.
        QCOMPARE(pty.Read(6, 5000).size(), 6);
        // Noise, another board's reply and a broken frame come first; only the good reply counts.
        QByteArray other = reply;
        // Changing byte 2 gives the reply to board 2, which a command aimed at board 1 must
        // ignore.
        other[2] = 2;
        QByteArray broken = reply;
        // Raising the final byte by one spoils the frame's check without changing its length.
        broken[broken.size() - 1] = char(broken[broken.size() - 1] + 1);
        // Noise, the other board's reply, the broken frame and then the good reply all arrive in
        // one write. Exactly one output line, equal to the good reply's values, proves the first
        // three were skipped.
        pty.Write(QByteArray::fromHex("0102EB90") + other + broken + reply);
        QCOMPARE(ctl.Finish(), 0);
        const QList<QByteArray> lines = ctl.Lines();
        QCOMPARE(lines.size(), 1);
        QJsonObject got = JsonLine(lines.first());
        // The time and elapsed_ms fields differ on every run, so they are removed before the
        // object is compared.
        got.remove(QStringLiteral("time"));
        got.remove(QStringLiteral("elapsed_ms"));
        QCOMPARE(got, QJsonDocument::fromJson(json.toUtf8()).object());
    }

    // A reply cut short on the line, run into by the next: varnexctl takes
    // neither a made-up value nor loses the whole reply (a limits reply
    // with MIN -4586 carries a value no board sends, and is passed over too).
    void cutReplyAndMadeUpValuesAreNotTaken_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QByteArray>("stream");
        QTest::addColumn<QString>("json");
        // Seven bytes of a cut reply come straight before a whole status reply. Read together, the
        // cut reply plus the start of the next could pass as a frame, and the row's name says this
        // mix passes the checksum. The only values the program may print are 600/100/200 from the
        // whole reply.
        QTest::newRow("status after a cut reply whose mix passes its checksum")
            << "status" << QByteArray::fromHex("EE16010714EC00") + StatusReply(600, 100, 200)
            << R"({"opening":600,"strain":100,"strain_threshold":200})";
        // The same cut, with a different seventh byte, followed by the same whole reply.
        QTest::newRow("status after a cut reply")
            << "status" << QByteArray::fromHex("EE160107141027") + StatusReply(600, 100, 200)
            << R"({"opening":600,"strain":100,"strain_threshold":200})";
        // The first example carries a MIN that no board sends, so it must be passed over and the
        // following 1000/-800 reply taken.
        QTest::newRow("read-opening after MIN -4586")
            << "read-opening" << Bytes(ResponseExample("limits 5870/-4586").frame)
                                     + Bytes(ResponseExample("read opening 1000/-800").frame)
            << R"({"max":1000,"min":-800})";
    }
    void cutReplyAndMadeUpValuesAreNotTaken()
    {
        QFETCH(QString, command);
        QFETCH(QByteArray, stream);
        QFETCH(QString, json);
        PtyPair pty;
        Ctl ctl({command, "--port", pty.slavePath(), "--format", "json"});
        // 6 bytes again, the same request size as in repliesDecoded.
        QCOMPARE(pty.Read(6, 5000).size(), 6);
        pty.Write(stream);
        QCOMPARE(ctl.Finish(), 0);
        const QList<QByteArray> lines = ctl.Lines();
        QCOMPARE(lines.size(), 1);
        QJsonObject got = JsonLine(lines.first());
        got.remove(QStringLiteral("time"));
        got.remove(QStringLiteral("elapsed_ms"));
        QCOMPARE(got, QJsonDocument::fromJson(json.toUtf8()).object());
    }

    void statusFormats()
    {
        SimProcess sim(kSimPort, {"--quiet"});
        Ctl text({"status", "--port", kSimPort});
        QCOMPARE(text.Finish(), 0);
        // The text form is a local time to the millisecond followed by fields separated by two
        // spaces. 1000, 0 and 200 are the simulator's starting opening, strain and threshold.
        QVERIFY2(QRegularExpression(R"(^\d\d:\d\d:\d\d\.\d{3}  opening 1000  strain 0  strain threshold 200$)")
                     .match(text.out())
                     .hasMatch(),
                 qPrintable(text.out()));

        // --count 3 with --interval 0 gives three readings taken back to back, plus the CSV
        // header, which makes the four rows checked next.
        Ctl csv({"status", "--port", kSimPort, "--format", "csv", "--watch", "--count", "3", "--interval", "0"});
        QCOMPARE(csv.Finish(), 0);
        const QList<QByteArray> rows = csv.Lines();
        QCOMPARE(rows.size(), 4);
        QCOMPARE(rows[0], QByteArray("time,elapsed_ms,opening,strain,strain_threshold"));
        for (int i = 1; i < rows.size(); ++i)
            QVERIFY2(QRegularExpression(R"(^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z,\d+\.\d{3},1000,0,200$)")
                         .match(QString::fromLatin1(rows[i]))
                         .hasMatch(),
                     rows[i].constData());
    }

    // Every line of a JSON watch is an object on its own, as json.loads and jq take it.
    void jsonWatchLinesParse()
    {
        SimProcess sim(kSimPort, {"--quiet"});
        // Twenty readings 5 ms apart. Each line must stand alone as an object, and elapsed_ms must
        // grow strictly from line to line.
        Ctl ctl({"status", "--watch", "--interval", "5", "--count", "20", "--format", "json", "--port", kSimPort});
        QCOMPARE(ctl.Finish(), 0);
        const QList<QByteArray> lines = ctl.Lines();
        QCOMPARE(lines.size(), 20);
        double previous = -1;
        for (const QByteArray& line : lines) {
            const QJsonObject object = JsonLine(line);
            QCOMPARE(object.value("opening").toInt(-1), 1000);
            QCOMPARE(object.value("strain_threshold").toInt(-1), 200);
            QVERIFY(object.value("time").toString().endsWith('Z'));
            const double elapsed = object.value("elapsed_ms").toDouble(-1);
            QVERIFY2(elapsed > previous, line.constData());
            previous = elapsed;
        }
        // Each line goes through Python's json.loads on its own, as a script would read the
        // stream. The test needs python3 on the PATH and fails at waitForStarted without it.
        QProcess python;
        python.start(QStringLiteral("python3"),
                     {"-c", "import json,sys\nfor l in sys.stdin: json.loads(l)\nprint('ok')"});
        QVERIFY(python.waitForStarted(5000));
        python.write(lines.join('\n') + '\n');
        python.closeWriteChannel();
        QVERIFY(python.waitForFinished(10000));
        QCOMPARE(python.readAllStandardOutput().trimmed(), QByteArray("ok"));
    }

    void openingLimitsSetAndReadBack()
    {
        SimProcess sim(kSimPort, {"--quiet"});
        // In text form set-opening prints the limits the board confirmed. The separate
        // read-opening run below then reads them back as CSV.
        Ctl set({"set-opening", "--max", "900", "--min", "-100", "--port", kSimPort});
        QCOMPARE(set.Finish(), 0);
        QCOMPARE(set.out(), QStringLiteral("max 900  min -100"));
        Ctl read({"read-opening", "--port", kSimPort, "--format", "csv"});
        QCOMPARE(read.Finish(), 0);
        QCOMPARE(read.out(), QStringLiteral("max,min\n900,-100"));
    }

    // An echo that differs from what was set is no confirmation.
    void openingEchoThatDiffersEndsWith3()
    {
        PtyPair pty;
        Ctl ctl({"set-opening", "--max", "1000", "--min", "-700", "--port", pty.slavePath()});
        // A set-opening request is 10 bytes, longer than the 6-byte reads. The reply that follows
        // echoes MIN -800 where -700 was asked for.
        QCOMPARE(pty.Read(10, 5000).size(), 10);
        pty.Write(Bytes(ResponseExample("opening limits 1000/-800").frame));
        QCOMPARE(ctl.Finish(), 3);
        QVERIFY2(ctl.err().contains(QStringLiteral("answered MAX 1000 MIN -800")), qPrintable(ctl.err()));
    }

    void grabWaitHoldsAtTheThreshold()
    {
        SimProcess sim(kSimPort, {"--quiet"});
        // With --force 300 the simulator stops the jaw where the strain reaches 300. A single JSON
        // line reports "held" with strain equal to the threshold.
        Ctl ctl({"grab", "--speed", "1000", "--force", "300", "--wait", "--format", "json", "--port", kSimPort});
        QCOMPARE(ctl.Finish(), 0);
        const QList<QByteArray> lines = ctl.Lines();
        QCOMPARE(lines.size(), 1);
        const QJsonObject result = JsonLine(lines.first());
        QCOMPARE(result.value("result").toString(), QStringLiteral("held"));
        QCOMPARE(result.value("strain").toInt(), 300);
        QCOMPARE(result.value("strain_threshold").toInt(), 300);
    }

    // Nothing to hold: the jaw closes to its MIN limit and stops there.
    void grabWaitWithoutAHoldEndsWith4_data()
    {
        QTest::addColumn<QStringList>("simOptions");
        QTest::addColumn<int>("min");
        QTest::addColumn<QString>("final");
        // With no object the jaw closes all the way to MIN 0. With MIN 600 it stops before it
        // reaches the object, so the strain stays 0. Either way there is no hold, and the exit
        // code is 4.
        QTest::newRow("object taken away") << QStringList{"--no-object"} << 0 << "stopped  opening 0  strain 0";
        QTest::newRow("MIN above the object") << QStringList{} << 600 << "stopped  opening 600  strain 0";
    }

    void grabWaitWithoutAHoldEndsWith4()
    {
        QFETCH(QStringList, simOptions);
        QFETCH(int, min);
        QFETCH(QString, final);
        SimProcess sim(kSimPort, QStringList{"--quiet"} + simOptions);
        // The limits are set in a separate run that must finish first, since a second run is
        // refused while another holds the port (portHeldByAnotherRunEndsWith1).
        Ctl limits({"set-opening", "--max", "1000", "--min", QString::number(min), "--port", kSimPort});
        QCOMPARE(limits.Finish(), 0);
        Ctl ctl({"grab", "--speed", "1000", "--wait", "--port", kSimPort});
        QCOMPARE(ctl.Finish(), 4);
        QVERIFY2(ctl.out().contains(final), qPrintable(ctl.out()));
        QVERIFY2(ctl.err().contains(QStringLiteral("stopped without a hold")), qPrintable(ctl.err()));
    }

    void grabWaitTimeoutEndsWith4()
    {
        SimProcess sim(kSimPort, {"--quiet"});
        // At speed 1 the jaw cannot reach a hold in 300 ms. The run ends with 4 and a line
        // labelled timeout, not stopped.
        Ctl ctl({"grab", "--speed", "1", "--wait", "--timeout", "300", "--port", kSimPort});
        QCOMPARE(ctl.Finish(), 4);
        QVERIFY2(ctl.out().contains(QStringLiteral("  timeout  opening ")), qPrintable(ctl.out()));
        QVERIFY2(ctl.err().contains(QStringLiteral("no hold within 300 ms")), qPrintable(ctl.err()));
    }

    // The adapter pulled during a watch: the far side of the pty closes.
    void portGoneMidWatchEndsWith5()
    {
        // Held by pointer only so that its -> calls read as in the other tests; CloseMaster does
        // the work.
        auto pty = std::make_unique<PtyPair>();
        Ctl ctl({"status", "--watch", "--interval", "10", "--port", pty->slavePath()});
        // Each of the three rounds waits for the 6-byte request before replying, so the openings
        // shown are 400, 401 and 402.
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(pty->Read(6, 5000).size(), 6);
            pty->Write(StatusReply(400 + i, 0, 200));
        }
        // All three readings must be printed before the line is closed. Only then can the last
        // line hold opening 402 and not an earlier one.
        QTRY_COMPARE_WITH_TIMEOUT(ctl.Lines().size(), 3, 5000);
        pty->CloseMaster();
        QCOMPARE(ctl.Finish(), 5);
        QVERIFY2(ctl.err().contains(QStringLiteral("went away")), qPrintable(ctl.err()));
        QVERIFY(ctl.Lines().last().contains("opening 402"));
    }

    void simulatorStoppedMidWatchEndsWith5()
    {
        SimProcess sim(kSimPort, {"--quiet"});
        Ctl ctl({"status", "--watch", "--interval", "10", "--port", kSimPort});
        QTRY_VERIFY_WITH_TIMEOUT(ctl.Lines().size() >= 3, 5000);
        // Stopping the simulator removes the far side just as pulling the adapter does, and gives
        // the same exit code 5.
        sim.Stop();
        QCOMPARE(ctl.Finish(), 5);
    }

    void watchEndsCleanlyOnCtrlC()
    {
        SimProcess sim(kSimPort, {"--quiet"});
        // Unlike a watch interrupted before its first reading (signalsEndCommandsTruthfully), one
        // that has shown readings ends with 0 and writes nothing to stderr.
        Ctl ctl({"status", "--watch", "--interval", "20", "--port", kSimPort});
        QTRY_VERIFY_WITH_TIMEOUT(ctl.Lines().size() >= 2, 5000);
        ctl.Interrupt();
        QCOMPARE(ctl.Finish(), 0);
        QCOMPARE(ctl.err(), QString());
    }

    void sendPrintsEveryReply()
    {
        SimProcess sim(kSimPort, {"--quiet"});
        // The JSON reply record must carry the code 0x14 and the decoded opening of 1000, the
        // simulator's start value, as well as the raw frame in upper-case hex.
        Ctl ctl({"send", "01", "01", "14", "--port", kSimPort, "--timeout", "200", "--format", "json"});
        QCOMPARE(ctl.Finish(), 0);
        const QList<QByteArray> lines = ctl.Lines();
        QCOMPARE(lines.size(), 1);
        const QJsonObject reply = JsonLine(lines.first());
        QCOMPARE(reply.value("kind").toString(), QStringLiteral("reply"));
        QCOMPARE(reply.value("code").toString(), QStringLiteral("0x14"));
        QCOMPARE(reply.value("opening").toInt(), 1000);
        QCOMPARE(reply.value("frame").toString(), QStringLiteral("EE 16 01 07 14 E8 03 00 00 C8 00 CF"));
    }

    // A tap on the line: both directions, any address, and what is wrong
    // shown as such, never as values.
    void monitorShowsEveryFrame()
    {
        PtyPair pty;
        // --count 5 lets five frames through. The leading noise is shown as a record of its own
        // beside them, which makes the six kinds checked below.
        Ctl ctl({"monitor", "--count", "5", "--format", "json", "--port", pty.slavePath()});
        QByteArray other = StatusReply(-2, 4095, 300);
        // The address goes from 1 to 7, a rise of 6, and the final byte is raised by 6 to match.
        // The frame still passes its check and is shown as another board's reply, with its values.
        other[2] = 7;
        other[other.size() - 1] = char(other[other.size() - 1] + 6);
        QByteArray broken = StatusReply(1, 2, 3);
        // XOR with 0x55 spoils the final byte, so the frame is reported as a bad checksum.
        broken[broken.size() - 1] = char(broken[broken.size() - 1] ^ 0x55);
        // The traffic starts once the monitor listens.
        QTRY_VERIFY_WITH_TIMEOUT(ctl.err().contains("monitoring"), 5000);
        pty.Write(QByteArray::fromHex("010203") + Bytes(CommandExample("grab 500/200").frame)
                  + Bytes(ResponseExample("status 500/2048/3000").frame));
        // The last four bytes are reported as overlong and carry no values.
        pty.Write(other + broken + QByteArray::fromHex("EE1601FF"));
        QCOMPARE(ctl.Finish(), 0);
        QStringList kinds;
        QList<QJsonObject> lines;
        for (const QByteArray& line : ctl.Lines()) {
            lines.append(JsonLine(line));
            kinds << lines.last().value("kind").toString();
        }
        QCOMPARE(kinds.join(' '), QStringLiteral("noise command reply reply bad_checksum overlong"));
        QCOMPARE(lines[0].value("bytes").toInt(), 3);
        QCOMPARE(lines[1].value("name").toString(), QStringLiteral("grab"));
        QCOMPARE(lines[1].value("speed").toInt(), 500);
        QCOMPARE(lines[1].value("force").toInt(), 200);
        QCOMPARE(lines[2].value("strain").toInt(), 2048);
        QCOMPARE(lines[3].value("address").toInt(), 7);
        QCOMPARE(lines[3].value("opening").toInt(), -2);
        QCOMPARE(lines[3].value("strain").toInt(), 4095);
        QVERIFY(!lines[4].contains("opening"));
        QVERIFY(!lines[5].contains("opening"));
        // The stderr tally agrees with what was shown: two replies, one command, one bad checksum,
        // one overlong frame.
        QVERIFY2(ctl.err().contains("replies 2, commands 1, bad checksums 1, impossible values 0, overlong 1, noise bytes"),
                 qPrintable(ctl.err()));
    }

    // --count ends the output, and the tally on stderr counts what was
    // shown, however many frames came in the same read.
    void monitorCountTalliesWhatItShows()
    {
        PtyPair pty;
        Ctl ctl({"monitor", "--count", "3", "--port", pty.slavePath()});
        QTRY_VERIFY_WITH_TIMEOUT(ctl.err().contains("monitoring"), 5000);
        // Forty status replies arrive in one write after the command. With --count 3 only three
        // lines are printed, and the tally counts those three, not everything that was read.
        QByteArray burst;
        for (int i = 0; i < 40; ++i)
            burst += StatusReply(i, 2 * i, 300);
        pty.Write(Bytes(CommandExample("grab 500/200").frame) + burst);
        QCOMPARE(ctl.Finish(), 0);
        QCOMPARE(ctl.Lines().size(), 3);
        QVERIFY2(ctl.err().endsWith(
                     "varnexctl: seen replies 2, commands 1, bad checksums 0, impossible values 0, overlong 0, "
                     "noise bytes 0\n"),
                 qPrintable(ctl.err()));
    }

    // The simulator's port is listed as the console lists it, and a port
    // named on its own is then used without --port when it is the only one.
    void portsListsTheSimulator()
    {
        SimProcess sim(kSimPort, {"--quiet"});
        Ctl ctl({"ports", "--format", "json"});
        QCOMPARE(ctl.Finish(), 0);
        QJsonObject simulated;
        const QList<QByteArray> lines = ctl.Lines();
        for (const QByteArray& line : lines) {
            const QJsonObject port = JsonLine(line);
            if (port.value("name").toString() == kSimPort)
                simulated = port;
        }
        // The simulator's entry names its device by the link path SimProcess created and is marked
        // as a simulator.
        QCOMPARE(simulated.value("device").toString(), sim.linkPath());
        QCOMPARE(simulated.value("simulator").toString(), QStringLiteral("yes"));
        // Only when the simulator's port is the single one listed is it picked without --port.
        // Otherwise the rest of the test is skipped.
        if (lines.size() != 1)
            QSKIP("other serial ports are listed here, so none is picked on its own");
        Ctl status({"status"});
        QCOMPARE(status.Finish(), 0);
        QVERIFY2(status.err().contains(QStringLiteral("using port %1").arg(kSimPort)), qPrintable(status.err()));
    }

    void portThatCannotBeOpenedEndsWith1_data()
    {
        QTest::addColumn<QString>("port");
        QTest::addColumn<QString>("message");
        // A device path that does not exist gives "no such port". A relative path with ".." is
        // refused as naming no port. Both end with 1, the code for a port that cannot be opened.
        QTest::newRow("missing") << "/dev/ttyVARNEX-NONE" << "no such port";
        QTest::newRow("no name") << "../ttyS0" << "names no port";
    }

    void portThatCannotBeOpenedEndsWith1()
    {
        QFETCH(QString, port);
        QFETCH(QString, message);
        Ctl ctl({"status", "--port", port});
        QCOMPARE(ctl.Finish(), 1);
        QVERIFY2(ctl.err().contains(message), qPrintable(ctl.err()));
    }

    void portHeldByAnotherRunEndsWith1()
    {
        SimProcess sim(kSimPort, {"--quiet"});
        Ctl watch({"status", "--watch", "--port", kSimPort});
        // Once the watch has printed a reading it surely holds the port. The second run is then
        // refused with the holder's pid, and the watch, interrupted after a reading, ends with 0.
        QTRY_VERIFY_WITH_TIMEOUT(watch.Lines().size() >= 1, 5000);
        Ctl second({"status", "--port", kSimPort});
        QCOMPARE(second.Finish(), 1);
        QVERIFY2(second.err().contains(QStringLiteral("held by varnexctl (pid ")), qPrintable(second.err()));
        watch.Interrupt();
        QCOMPARE(watch.Finish(), 0);
    }

    // A single reading and a watch write the same fields, so that one
    // script reads both.
    void statusHasTheSameFieldsWithAndWithoutWatch_data()
    {
        QTest::addColumn<QString>("format");
        QTest::newRow("csv") << "csv";
        QTest::newRow("json") << "json";
    }

    void statusHasTheSameFieldsWithAndWithoutWatch()
    {
        QFETCH(QString, format);
        SimProcess sim(kSimPort, {"--quiet"});
        Ctl once({"status", "--port", kSimPort, "--format", format});
        QCOMPARE(once.Finish(), 0);
        Ctl watch({"status", "--watch", "--count", "1", "--port", kSimPort, "--format", format});
        QCOMPARE(watch.Finish(), 0);
        // For CSV the fields are the header line; for JSON, the keys of the first object. A single
        // reading must give the same set as a watch of one.
        const auto fields = [&](Ctl& ctl) {
            const QList<QByteArray> lines = ctl.Lines();
            if (format == QLatin1String("csv"))
                return QStringList{QString::fromLatin1(lines.value(0))};
            return JsonLine(lines.value(0)).keys();
        };
        QCOMPARE(fields(once), fields(watch));
        QVERIFY2(fields(once).join(',').contains(QStringLiteral("elapsed_ms")), qPrintable(fields(once).join(',')));
        // The times carry their zone.
        const QString time = format == QLatin1String("csv") ? QString::fromLatin1(once.Lines().value(1).split(',').first())
                                                            : JsonLine(once.Lines().value(0)).value("time").toString();
        // A trailing Z marks the time as UTC.
        QVERIFY2(time.endsWith('Z'), qPrintable(time));
    }

    // Each argument of send is one or more pairs of hexadecimal digits;
    // anything else is refused before the port is touched.
    void sendTakesOnlyPairsOfHexDigits_data()
    {
        QTest::addColumn<QStringList>("body");
        QTest::newRow("plus sign") << QStringList{"01", "+1", "14"};
        QTest::newRow("leading space") << QStringList{"01", " 1", "14"};
        QTest::newRow("trailing space") << QStringList{"01", "1 ", "14"};
        QTest::newRow("plus F") << QStringList{"01", "01", "+F"};
        QTest::newRow("prefix") << QStringList{"0x01", "01", "14"};
        QTest::newRow("space inside") << QStringList{"01 01", "14"};
        QTest::newRow("one digit") << QStringList{"01", "1", "14"};
        QTest::newRow("not hex") << QStringList{"01", "0G", "14"};
        // An empty argument is refused even though the arguments around it are valid.
        QTest::newRow("empty") << QStringList{"01", "", "0114"};
        QTest::newRow("full-width digits") << QStringList{"01", QStringLiteral("０１"), "14"};
    }

    void sendTakesOnlyPairsOfHexDigits()
    {
        QFETCH(QStringList, body);
        PtyPair pty;
        // Each bad body ends with 2 before the port is opened, so the pty stays silent and stdout
        // empty.
        Ctl ctl(QStringList{"send"} + body + QStringList{"--port", pty.slavePath()});
        QCOMPARE(ctl.Finish(), 2);
        QVERIFY2(ctl.err().contains(QStringLiteral("is not one or more bytes as pairs of hexadecimal digits")),
                 qPrintable(ctl.err()));
        QCOMPARE(ctl.out(), QString());
        QCOMPARE(pty.Drain(50), QByteArray());
    }

    // Output that cannot be written is a failure with its reason, in every
    // format, once or as a watch, and the watch stops at once: on a full
    // device, and into a file at the limit that `ulimit -f` sets (which
    // would end the program with SIGXFSZ unless it ignored that).
    void outputThatCannotBeWrittenEndsWith6_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<bool>("sizeLimit");  // else /dev/full
        // Two places times nine command lines, three formats once and as a watch plus
        // read-opening, ports and --help, gives eighteen rows.
        for (const bool sizeLimit : {false, true}) {
            const char* where = sizeLimit ? "file at the size limit" : "full device";
            for (const char* format : {"text", "json", "csv"}) {
                QTest::addRow("status %s, %s", format, where) << QStringList{"status", "--format", format} << sizeLimit;
                QTest::addRow("watch %s, %s", format, where)
                    << QStringList{"status", "--watch", "--interval", "10", "--format", format} << sizeLimit;
            }
            QTest::addRow("read-opening, %s", where) << QStringList{"read-opening"} << sizeLimit;
            QTest::addRow("ports, %s", where) << QStringList{"ports"} << sizeLimit;
            QTest::addRow("help, %s", where) << QStringList{"--help"} << sizeLimit;
        }
    }

    void outputThatCannotBeWrittenEndsWith6()
    {
        QFETCH(QStringList, arguments);
        QFETCH(bool, sizeLimit);
        SimProcess sim(kSimPort, {"--quiet"});
        // ports and --help take no port, so --port is added only for the commands that talk to the
        // board.
        if (arguments.first() != QLatin1String("ports") && arguments.first() != QLatin1String("--help"))
            arguments << "--port" << kSimPort;
        QTemporaryDir dir;
        Ctl ctl(arguments, [&](QProcess& process) {
            if (!sizeLimit) {
                // Every write to /dev/full fails with ENOSPC, which must appear as the reason.
                process.setStandardOutputFile(QStringLiteral("/dev/full"));
                return;
            }
            // The output file has reached the limit already; the port's lock
            // file has room below it. The signal is as a shell leaves it.
            constexpr int kLimit = 4096;
            // 4096 bytes are written first, so the file already stands at the limit set below and
            // the program's first appended byte goes over it.
            const QString out = dir.filePath(QStringLiteral("out"));
            QFile full(out);
            if (!full.open(QIODevice::WriteOnly) || full.write(QByteArray(kLimit, '#')) != kLimit)
                qFatal("cannot fill %s", qPrintable(out));
            full.close();
            process.setStandardOutputFile(out, QIODevice::Append);
            // The modifier runs in the child before exec. Resetting SIGXFSZ to its default, as a
            // shell leaves it, means the program must ignore the signal itself to see EFBIG
            // instead of being killed.
            process.setChildProcessModifier([] {
                std::signal(SIGXFSZ, SIG_DFL);
                rlimit limit{};
                ::getrlimit(RLIMIT_FSIZE, &limit);
                // Only the soft limit is lowered; the hard limit stays as getrlimit read it.
                limit.rlim_cur = kLimit;
                ::setrlimit(RLIMIT_FSIZE, &limit);
            });
        });
        QCOMPARE(ctl.Finish(), 6);
        // The whole of stderr is this one line, with the system's text for the error. No usage
        // text or partial output may come with it.
        QCOMPARE(ctl.err(), QStringLiteral("varnexctl: the output could not be written: %1\n")
                                .arg(QString::fromLocal8Bit(std::strerror(sizeLimit ? EFBIG : ENOSPC))));
    }

    // A closed stdout (`>&-`) fails the line, and its number is never taken
    // by the serial line, so that nothing meant for stdout goes to the board.
    void closedStdoutEndsWith6AndNothingReachesTheLine()
    {
        PtyPair pty;
        // Closing stdout in the child before exec leaves descriptor 1 free when the program
        // starts.
        Ctl ctl({"status", "--port", pty.slavePath()},
                [](QProcess& process) { process.setChildProcessModifier([] { ::close(STDOUT_FILENO); }); });
        // The 6-byte read status frame must still go out on the pty. The reply then gives the
        // program a line to print, which the closed stdout refuses with EBADF.
        QCOMPARE(pty.Read(6, 5000).toHex(' '), Bytes(CommandExample("read status").frame).toHex(' '));
        pty.Write(StatusReply(500, 0, 200));
        QCOMPARE(ctl.Finish(), 6);
        QVERIFY2(ctl.err().contains(QStringLiteral("could not be written: %1")
                                        .arg(QString::fromLocal8Bit(std::strerror(EBADF)))),
                 qPrintable(ctl.err()));
        // Nothing follows on the pty, so the printed line did not go to the board.
        QCOMPARE(pty.Drain(50), QByteArray());
    }

    // A reader that goes away (`| head -1`) ends the program at once: the
    // normal end when it took a line, a failure when it took none.
    void closedPipeEndsPromptly_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("reader");
        QTest::addColumn<int>("exitCode");
        QTest::newRow("watch") << QStringList{"status", "--watch", "--interval", "10"} << "head -n 1" << 0;
        // 86400000 ms is a day (24 × 3600 × 1000). The program must notice the closed pipe while
        // waiting for the next reading, since Finish allows it only 5 s.
        QTest::newRow("watch, a reading a day") << QStringList{"status", "--watch", "--interval", "86400000"}
                                                << "head -n 1" << 0;
        QTest::newRow("watch, csv") << QStringList{"status", "--watch", "--interval", "10", "--format", "csv"}
                                    << "head -n 2" << 0;
        // head -n 0 takes no line, so the first write meets a closed pipe and the run fails with 6
        // and EPIPE.
        QTest::newRow("monitor, nothing seen") << QStringList{"monitor"} << "head -n 0" << 6;
    }

    void closedPipeEndsPromptly()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, reader);
        QFETCH(int, exitCode);
        SimProcess sim(kSimPort, {"--quiet"});
        QProcess head;
        Ctl ctl(arguments + QStringList{"--port", kSimPort},
                [&](QProcess& process) { process.setStandardOutputProcess(&head); });
        head.startCommand(reader);
        QVERIFY(head.waitForFinished(10000));
        QCOMPARE(ctl.Finish(5000), exitCode);
        if (exitCode == 0)
            QCOMPARE(ctl.err(), QString());
        else
            QVERIFY2(ctl.err().contains(QStringLiteral("could not be written: %1")
                                            .arg(QString::fromLocal8Bit(std::strerror(EPIPE)))),
                     qPrintable(ctl.err()));
    }

    // Ctrl+C and SIGTERM: a command cut short says so, with the shell's
    // status for the signal; a watch that has shown a reading ends as it is
    // meant to. "board" is a pty where no board ever answers, "sim" the
    // simulated board.
    void signalsEndCommandsTruthfully_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("signal");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("message");  // the whole of stderr after the start
        const QString interrupted = QStringLiteral("varnexctl: interrupted\n");
        // A day's timeout ensures no command ends by timing out before the signal reaches it.
        const QStringList noTimeLimit{"--timeout", "86400000"};
        // 130 and 143 are the shell's 128 plus the signal number: 2 for SIGINT, 15 for SIGTERM.
        QTest::newRow("status, Ctrl+C") << "board" << QStringList{"status"} + noTimeLimit << SIGINT << 130 << interrupted;
        QTest::newRow("status, SIGTERM") << "board" << QStringList{"status"} + noTimeLimit << SIGTERM << 143 << interrupted;
        QTest::newRow("read-opening, Ctrl+C") << "board" << QStringList{"read-opening"} + noTimeLimit << SIGINT << 130
                                              << interrupted;
        QTest::newRow("set-opening, SIGTERM") << "board" << QStringList{"set-opening", "--max", "900", "--min", "0"} + noTimeLimit
                                              << SIGTERM << 143 << interrupted;
        QTest::newRow("send, Ctrl+C") << "board" << QStringList{"send", "01", "01", "14"} + noTimeLimit << SIGINT << 130
                                      << interrupted;
        QTest::newRow("grab --wait, Ctrl+C") << "board" << QStringList{"grab", "--wait"} + noTimeLimit << SIGINT << 130
                                             << interrupted;
        QTest::newRow("grab --wait while closing, SIGTERM")
            << "sim" << QStringList{"grab", "--wait", "--speed", "1"} + noTimeLimit << SIGTERM << 143 << interrupted;
        QTest::newRow("watch before a reading, Ctrl+C") << "board" << QStringList{"status", "--watch"} + noTimeLimit
                                                        << SIGINT << 130 << interrupted;
        QTest::newRow("watch before a reading, SIGTERM") << "board" << QStringList{"status", "--watch"} + noTimeLimit
                                                         << SIGTERM << 143 << interrupted;
        // A watch that has already printed a reading ends with 0 and adds nothing to stderr,
        // whichever signal stops it.
        QTest::newRow("watch after a reading, Ctrl+C") << "sim" << QStringList{"status", "--watch", "--interval", "10"}
                                                       << SIGINT << 0 << QString();
        QTest::newRow("watch after a reading, SIGTERM") << "sim" << QStringList{"status", "--watch"} << SIGTERM << 0
                                                        << QString();
        QTest::newRow("watch, a reading a day, Ctrl+C")
            << "sim" << QStringList{"status", "--watch", "--interval", "86400000"} << SIGINT << 0 << QString();
        // The monitor prints its tally, all zeros here, before the "interrupted" line.
        const QString nothingSeen = QStringLiteral("varnexctl: seen replies 0, commands 0, bad checksums 0, impossible values 0, "
                                                   "overlong 0, noise bytes 0\nvarnexctl: interrupted\n");
        QTest::newRow("monitor, nothing seen, Ctrl+C") << "board" << QStringList{"monitor"} << SIGINT << 130
                                                       << nothingSeen;
        QTest::newRow("monitor, nothing seen, SIGTERM") << "board" << QStringList{"monitor"} << SIGTERM << 143
                                                        << nothingSeen;
    }

    void signalsEndCommandsTruthfully()
    {
        QFETCH(QString, line);
        QFETCH(QStringList, arguments);
        QFETCH(int, signal);
        QFETCH(int, exitCode);
        QFETCH(QString, message);
        PtyPair pty;
        std::unique_ptr<SimProcess> sim;
        if (line == QLatin1String("sim"))
            sim = std::make_unique<SimProcess>(kSimPort, QStringList{"--quiet"});
        Ctl ctl(arguments + QStringList{"--port", sim ? kSimPort : pty.slavePath()});
        // The signal comes while the command waits: for the board's answer
        // (its request is on the line), the next reading, or the traffic.
        if (sim && arguments.contains("--watch"))
            QTRY_VERIFY_WITH_TIMEOUT(!ctl.Lines().isEmpty(), 5000);
        else if (arguments.first() == QLatin1String("monitor"))
            QTRY_VERIFY_WITH_TIMEOUT(ctl.err().contains("monitoring"), 5000);
        else if (sim)
            QTest::qWait(300);  // the grab is under way
        else
            QVERIFY(!pty.Read(6, 5000).isEmpty());
        // The stderr already written, such as the monitor's "monitoring", is set aside, so the
        // comparison covers only what follows the signal.
        const QString before = ctl.err();
        ctl.Signal(signal);
        QCOMPARE(ctl.Finish(5000), exitCode);
        QCOMPARE(ctl.err().mid(before.size()), message);
        // A command cut short must print no reply, since it never got one.
        if (exitCode != 0)
            QVERIFY2(!ctl.out().contains(QLatin1String("reply")), qPrintable(ctl.out()));
    }

    // The grip test against the simulated gripper: a good one passes with
    // exit 0, one that misses every second part fails with exit 7 naming the
    // cycles; the record, the cycles' CSV and the report are written where
    // --report says, and their paths printed.
    void gripTestGivesTheVerdict_data()
    {
        QTest::addColumn<QStringList>("simOptions");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("verdict");
        QTest::addColumn<QString>("failedCycles");
        QTest::newRow("a good gripper") << QStringList{} << 0 << "PASS" << QString();
        // With every second grab missing, cycles 2 and 4 of the four fail, and the run ends with
        // 7.
        QTest::newRow("every second grab misses") << QStringList{"--miss-every", "2"} << 7 << "FAIL" << "2 4";
    }
    void gripTestGivesTheVerdict()
    {
        QFETCH(QStringList, simOptions);
        QFETCH(int, exitCode);
        QFETCH(QString, verdict);
        QFETCH(QString, failedCycles);
        QTemporaryDir dir;
        // --time-scale 5 is given to the simulator so that four cycles fit within the 60 s that
        // Finish allows.
        SimProcess sim(kSimPort, QStringList{"--quiet", "--time-scale", "5"} + simOptions);
        // --port and the other options stand before or after the command name alike.
        Ctl ctl({"--port", kSimPort, "test", "--cycles", "4", "--speed", "1000", "--hold", "200", "--pause", "50",
                 "--dut", "GR-7", "--format", "json", "--report", dir.filePath("reports")});
        QCOMPARE(ctl.Finish(60000), exitCode);
        const QList<QByteArray> lines = ctl.Lines();
        QList<int> failed;
        int cycles = 0;
        for (const QByteArray& line : lines) {
            const QJsonObject cycle = JsonLine(line);
            // Lines without a cycle field are the summary, verdict and file-path records, which
            // are read in the second pass.
            if (!cycle.contains("cycle"))
                continue;
            // Cycles must be reported in order and numbered from 1, with no gaps.
            QCOMPARE(cycle["cycle"].toInt(), ++cycles);
            if (cycle["outcome"].toString() == QLatin1String("FAIL"))
                failed << cycles;
        }
        QCOMPARE(cycles, 4);
        QJsonObject end;
        QJsonObject files;
        for (const QByteArray& line : lines) {
            const QJsonObject object = JsonLine(line);
            if (object.contains("verdict"))
                end = object;
            if (object.contains("record"))
                files = object;
        }
        QCOMPARE(end["verdict"].toString(), verdict);
        QCOMPARE(end["failed_cycles"].toString(), failedCycles);
        // The count of FAIL cycle lines must equal the number of entries in failed_cycles: "2 4"
        // splits into two.
        QCOMPARE(failed.size(), failedCycles.isEmpty() ? 0 : int(failedCycles.split(' ').size()));
        QVERIFY2(ctl.out().contains("\"summary\":\"grip_time_ms\""), qPrintable(ctl.out()));

        const QString record = files["record"].toString();
        QVERIFY2(QFileInfo(record).fileName().startsWith("GR-7_"), qPrintable(record));
        QFile recordFile(record);
        QVERIFY(recordFile.open(QIODevice::ReadOnly));
        QCOMPARE(QJsonDocument::fromJson(recordFile.readAll()).object()["outcome"].toString(), verdict);
        QFile csv(files["cycles_csv"].toString());
        QVERIFY(csv.open(QIODevice::ReadOnly));
        // Five newlines: the header and one row for each of the four cycles.
        QCOMPARE(csv.readAll().count('\n'), 5);  // the header and a row a cycle
        QFile report(files["report"].toString());
        QVERIFY(report.open(QIODevice::ReadOnly));
        // The report marks its verdict in an element with id "verdict", which is searched for as
        // bytes in UTF-8.
        QVERIFY(report.readAll().contains(QStringLiteral("id=\"verdict\">%1<").arg(verdict).toUtf8()));
    }

    // Ctrl+C mid-run: the gripper gets the emergency stop, the record is
    // written ABORTED with what was measured, and the exit code is the
    // shell's for the signal.
    void gripTestInterruptedIsAborted_data()
    {
        QTest::addColumn<int>("signal");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("reason");
        QTest::newRow("Ctrl+C") << SIGINT << 130 << "interrupted by Ctrl+C";
        QTest::newRow("SIGTERM") << SIGTERM << 143 << "terminated by SIGTERM";
    }
    void gripTestInterruptedIsAborted()
    {
        QFETCH(int, signal);
        QFETCH(int, exitCode);
        QFETCH(QString, reason);
        QTemporaryDir dir;
        SimProcess sim(kSimPort, QStringList{"--time-scale", "5"});
        // A thousand cycles make sure the run is still going when the signal arrives, after the
        // first line of output.
        Ctl ctl({"--port", kSimPort, "test", "--cycles", "1000", "--speed", "1000", "--hold", "200", "--pause", "50",
                 "--report", dir.path()});
        QTRY_VERIFY_WITH_TIMEOUT(!ctl.Lines().isEmpty(), 20000);
        // No emergency stop before the signal, so the one seen afterwards was sent because of it.
        QVERIFY(!sim.output().contains("EMERGENCY STOP"));
        ctl.Signal(signal);
        QCOMPARE(ctl.Finish(10000), exitCode);
        QVERIFY2(ctl.err().endsWith("varnexctl: interrupted\n"), qPrintable(ctl.err()));
        QVERIFY2(ctl.out().contains(QStringLiteral("verdict ABORTED  reasons %1").arg(reason)), qPrintable(ctl.out()));
        QTRY_VERIFY_WITH_TIMEOUT(sim.output().contains("EMERGENCY STOP"), 5000);

        // The aborted run still writes exactly one JSON record into the report directory.
        const QStringList records = QDir(dir.path()).entryList({"*.json"});
        QCOMPARE(records.size(), 1);
        QFile recordFile(dir.filePath(records.first()));
        QVERIFY(recordFile.open(QIODevice::ReadOnly));
        QCOMPARE(QJsonDocument::fromJson(recordFile.readAll()).object()["outcome"].toString(), QStringLiteral("ABORTED"));
    }

    // A plan that cannot be used is refused before the port is touched,
    // with the file and what is wrong with it.
    void gripTestRefusesABadPlan_data()
    {
        // An empty plan means no file is written, though --plan still names it. "BLANK" means
        // --plan is not given at all.
        QTest::addColumn<QByteArray>("plan");  // none: no file at all
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<QString>("message");
        QTest::newRow("no such file") << QByteArray() << QStringList{} << "cannot read the plan";
        QTest::newRow("not JSON") << QByteArray("{\"cycles\": 3,") << QStringList{} << "plan.json";
        QTest::newRow("a field of the wrong kind") << QByteArray("{\"cycles\": \"many\"}") << QStringList{}
                                                   << "\"cycles\" must be a whole number";
        QTest::newRow("no cycles at all") << QByteArray("BLANK") << QStringList{} << "test needs --cycles N or a --plan file";
        QTest::newRow("cycles out of range") << QByteArray("BLANK") << QStringList{"--cycles", "0"}
                                             << "--cycles 0 is not a whole number from 1 to 1000000";
        QTest::newRow("grab's --wait") << QByteArray("BLANK") << QStringList{"--cycles", "2", "--wait"}
                                       << "--wait does not go with test";
    }
    void gripTestRefusesABadPlan()
    {
        QFETCH(QByteArray, plan);
        QFETCH(QStringList, options);
        QFETCH(QString, message);
        QTemporaryDir dir;
        const QString path = dir.filePath("plan.json");
        if (!plan.isEmpty() && plan != "BLANK") {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(plan);
        }
        QStringList arguments{"test"};
        if (plan != "BLANK")
            arguments << "--plan" << path;
        PtyPair pty;
        Ctl ctl(arguments + options + QStringList{"--port", pty.slavePath()});
        // Each bad plan or option ends with 2 and a pointer to the help, and no byte reaches the
        // line within 200 ms.
        QCOMPARE(ctl.Finish(5000), 2);
        QVERIFY2(ctl.err().contains(message), qPrintable(ctl.err()));
        QVERIFY2(ctl.err().contains("varnexctl --help"), qPrintable(ctl.err()));
        QCOMPARE(ctl.out(), QString());
        QVERIFY(pty.Read(1, 200).isEmpty());
    }

    // --hold is grab's switch and test's duration, wherever it stands.
    void holdIsReadAsTheCommandReadsIt()
    {
        PtyPair pty;
        // For grab, --hold is a switch, and grab only sends, so the run ends with 0.
        Ctl grab({"grab", "--hold", "--port", pty.slavePath()});
        QCOMPARE(grab.Finish(5000), 0);
        // Given before the command name, --hold is still read as test's duration, so "abc" is
        // refused with test's range.
        Ctl test({"--hold", "abc", "test", "--cycles", "2", "--port", pty.slavePath()});
        QCOMPARE(test.Finish(5000), 2);
        QVERIFY2(test.err().contains("--hold abc is not a whole number from 0 to 3600000"), qPrintable(test.err()));
    }
};

// Needs no GUI. The program runs as a separate process, and the tests use only the core event loop
// and QProcess.
QTEST_GUILESS_MAIN(CtlTest)
#include "tst_ctl.moc"
