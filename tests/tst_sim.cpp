// The simulated board on its own: it reads the example frames exactly as the
// console writes them, and its gripper behaves plausibly.

#include "sim/BoardLine.h"
#include "sim/BoardModel.h"
#include "sim/CaptureFile.h"
#include "sim/CaptureTiming.h"
#include "sim/CommandListener.h"
#include "protocol/Commands.h"
#include "protocol/FrameCodec.h"
#include "protocol/ResponseDecoder.h"
#include "sim/SimOptions.h"
#include "vectors/ExampleFrames.h"

#include <QTest>

#include <algorithm>
#include <functional>
#include <sstream>

using namespace protocol;
using namespace sim;

// Exercises the simulated gripper board end to end: a CommandListener turns bytes into commands, a
// BoardLine or BoardModel acts on them, and the replies, notes and per-grab truth records are
// checked against worked figures. The helpers in the anonymous namespace feed byte streams one
// byte at a time, build argv-style command lines for ParseSimOptions, and step the model in fixed
// time slices. Capture files are read through CaptureReader and paced through CaptureTiming. The
// metatype declaration lets GripperBehaviour travel in QTest data columns.
Q_DECLARE_METATYPE(sim::GripperBehaviour)

namespace {

// Feeds every byte in order and keeps only the last command the listener completes; yields nullopt
// when no frame in the stream is accepted, so callers can test rejection with a plain negation.
std::optional<DecodedFrame> Listen(CommandListener& listener, const std::vector<std::uint8_t>& bytes)
{
    // Stays empty unless some byte finishes a frame, so a stream with two frames reports the
    // second.
    std::optional<DecodedFrame> last;
    for (std::uint8_t b : bytes) {
        if (auto command = listener.Feed(b))
            last = command;
    }
    return last;
}

// A command frame with any LEN: the code, then `len - 1` payload bytes, then
// the right checksum.
std::vector<std::uint8_t> CommandWithLen(std::uint8_t code, int len)
{
    // The fourth byte is LEN; with len 0 no code byte follows, so the frame is only header,
    // address, LEN and checksum.
    std::vector<std::uint8_t> frame{0xEB, 0x90, 0x01, static_cast<std::uint8_t>(len)};
    if (len > 0)
        frame.push_back(code);
    // Filler payload counts up from 0x31, so CommandWithLen(0x14, 3) gives EB 90 01 03 14 31 32
    // followed by the checksum byte.
    for (int i = 1; i < len; ++i)
        frame.push_back(static_cast<std::uint8_t>(0x30 + i));
    // Reserves the last byte for the checksum before SealFrame is called over the whole frame.
    frame.push_back(0);
    SealFrame(frame.data(), frame.size());
    return frame;
}

// Every reply the line sends for a stream, and every note.
BoardLine::Outcome Hear(CommandListener& listener, BoardLine& line, const std::vector<std::uint8_t>& bytes)
{
    // Replies and notes from every completed command are appended in arrival order, so a stream of
    // two requests yields both replies.
    BoardLine::Outcome all;
    for (std::uint8_t b : bytes) {
        const auto command = listener.Feed(b);
        if (!command)
            continue;
        BoardLine::Outcome one = line.Take(*command);
        all.replies.insert(all.replies.end(), one.replies.begin(), one.replies.end());
        all.notes.insert(all.notes.end(), one.notes.begin(), one.notes.end());
    }
    return all;
}

// The simulator's command line `arguments` (after the program's name) read
// into `options`; the error when it is refused.
std::optional<std::string> ParseArguments(const QStringList& arguments, SimOptions* options)
{
    // argv[0] is a program name so the parser sees the arguments where a real command line puts
    // them.
    std::vector<QByteArray> words{"varnex-sim"};
    for (const QString& argument : arguments)
        words.push_back(argument.toUtf8());
    // The char pointers are taken only after `words` is fully built, and `words` outlives the
    // parse call.
    std::vector<char*> argv;
    for (QByteArray& word : words)
        argv.push_back(word.data());
    std::string error;
    // The help flag is read but not checked; only acceptance and the error text matter here.
    bool help = false;
    // On success the error text is dropped and nullopt means accepted.
    if (ParseSimOptions(int(argv.size()), argv.data(), options, &error, &help))
        return std::nullopt;
    return error;
}

void Run(BoardModel& board, double seconds)
{
    // Ten-millisecond steps: 2.0 seconds gives 200 calls to Advance(0.01).
    for (int i = 0; i < int(seconds * 100); ++i)
        board.Advance(0.01);
}

// `cycles` grab/hold/release cycles at `speed` and force 200, in steps of a
// millisecond of real time; the board's truth of each grab.
std::vector<GrabTruth> RunCycles(BoardModel& board, int cycles, int speed, double holdSeconds)
{
    // Every note the board writes lands in one string that is never read.
    std::string note;
    for (int cycle = 0; cycle < cycles; ++cycle) {
        board.Apply(CMD_GRAB, {speed, 200}, &note);
        // Five seconds is enough to close on the part at the slowest speed the rows use: at 500 a
        // second the grip takes about 1533 ms.
        for (int ms = 0; ms < 5000; ++ms)
            board.Advance(0.001);
        // The hold is counted in whole milliseconds; a hold of 0 skips straight to the release.
        for (int ms = 0; ms < int(holdSeconds * 1000); ++ms)
            board.Advance(0.001);
        board.Apply(CMD_RELEASE, {speed}, &note);
        for (int ms = 0; ms < 5000; ++ms)
            board.Advance(0.001);
    }
    // Closes any grab still open before the records are taken, so the last cycle's release is
    // included.
    board.FinishGrabs();
    return board.TakeFinishedGrabs();
}

}  // namespace

class SimTest : public QObject {
    Q_OBJECT

private slots:
    // A fresh listener per example keeps one frame's leftover state from touching the next.
    void readsEveryExampleFrame()
    {
        for (const auto& example : vectors::CommandExamples()) {
            CommandListener listener({1});
            const auto command = Listen(listener, example.frame);
            QVERIFY2(command, example.name);
            QCOMPARE(int{command->address}, int{example.address});
            QCOMPARE(command->code, example.code);
            QCOMPARE(command->values, example.values);
            // Beyond decoding, each example must carry the payload length its code needs.
            QVERIFY(command->Fits());
        }
    }

    void ignoresOtherBoardsAndWrongChecksums()
    {
        // Listens for boards 1 and 3 only, so an address of 2 must be dropped.
        CommandListener listener({1, 3});
        auto frame = vectors::CommandExamples()[0].frame;  // status request to board 1
        frame[2] = 2;
        // Resealed after each address change so the address, not a stale checksum, is what decides
        // acceptance.
        SealFrame(frame.data(), frame.size());
        QVERIFY(!Listen(listener, frame));
        frame[2] = 3;
        SealFrame(frame.data(), frame.size());
        QCOMPARE(int{Listen(listener, frame)->address}, 3);
        // Flipping the checksum's low bit must alone make the frame fail.
        frame.back() ^= 0x01;
        QVERIFY(!Listen(listener, frame));
        // Garbage before a frame does not hide it.
        std::vector<std::uint8_t> stream{0xEB, 0xEB, 0x00, 0x90};
        // Example 5 is the grab frame, as the code check below requires.
        const auto& grab = vectors::CommandExamples()[5].frame;
        stream.insert(stream.end(), grab.begin(), grab.end());
        QCOMPARE(Listen(listener, stream)->code, CMD_GRAB);
    }

    // A frame whose payload is shorter or longer than its code takes is
    // ignored: no reply, nothing moves, and the next request is answered.
    void ignoresCommandsWhosePayloadDoesNotFitItsCode_data()
    {
        // One row per example code and per wrong LEN from 0 up to kLongestCommandLen, skipping
        // only the length the code needs.
        QTest::addColumn<int>("code");
        QTest::addColumn<int>("len");
        for (const auto& example : vectors::CommandExamples()) {
            const int needed = CommandLen(example.code);
            for (int len = 0; len <= kLongestCommandLen; ++len) {
                if (len != needed)
                    QTest::addRow("%s with LEN %d", example.name, len) << int{example.code} << len;
            }
        }
    }
    void ignoresCommandsWhosePayloadDoesNotFitItsCode()
    {
        QFETCH(int, code);
        QFETCH(int, len);
        CommandListener listener({1});
        // A fresh listener and line per row, so nothing from another row can answer.
        BoardLine line({1}, true);
        const BoardLine::Outcome ignored = Hear(listener, line, CommandWithLen(std::uint8_t(code), len));
        QVERIFY(ignored.replies.empty());
        // A LEN of 0 has no code byte, so only frames that carry a code are expected to leave
        // exactly one note saying they were ignored.
        if (len > 0) {
            QCOMPARE(ignored.notes.size(), std::size_t{1});
            QVERIFY2(ignored.notes[0].find("ignored") != std::string::npos, ignored.notes[0].c_str());
        }
        // After five seconds an obeyed grab would have moved the jaw; an untouched board still
        // reports opening 1000 and strain 0.
        line.Advance(5.0);
        const BoardLine::Outcome status = Hear(listener, line, vectors::CommandExamples()[0].frame);
        QCOMPARE(status.replies.size(), std::size_t{1});
        QCOMPARE(status.replies[0].second.values, (std::vector<int>{1000, 0, 200}));
        // The limits request still answers with the untouched range 1000 and 0, so the ignored
        // frame changed nothing.
        const BoardLine::Outcome limits = Hear(listener, line, vectors::CommandExamples()[1].frame);
        QCOMPARE(limits.replies[0].second.values, (std::vector<int>{1000, 0}));
    }

    void commandLengthsMatchTheExampleFrames()
    {
        // The byte at index 3 is each example frame's LEN.
        for (const auto& example : vectors::CommandExamples())
            QCOMPARE(CommandLen(example.code), int{example.frame[3]});
        // A code with no known length reports -1.
        QCOMPARE(CommandLen(0x15), -1);
    }

    void withoutAnObjectAGrabClosesToMinAndHoldsNothing()
    {
        // With false as the second argument the jaws meet nothing: they close to 0 and strain
        // stays 0, below the threshold.
        BoardModel board(1, false);
        std::string note;
        board.Apply(CMD_GRAB, {1000, 200}, &note);
        Run(board, 2.0);
        QCOMPARE(board.opening(), 0);
        QCOMPARE(board.strain(), 0);
        QVERIFY(board.strain() < board.strainThreshold());
    }

    // Each board once: a repeated one would answer every request twice.
    void boardListIsReadByTheRule_data()
    {
        // Each row gives the text after --boards, the boards it should yield in order, and a
        // fragment the refusal must contain.
        QTest::addColumn<QString>("list");
        QTest::addColumn<QList<int>>("boards");  // empty: refused
        QTest::addColumn<QString>("error");
        QTest::newRow("one") << "1" << QList<int>{1} << QString();
        QTest::newRow("two") << "1,2" << QList<int>{1, 2} << QString();
        QTest::newRow("the highest") << "254,7" << QList<int>{254, 7} << QString();
        // Duplicates are refused whether they sit side by side or apart, and the message names the
        // repeated board.
        QTest::newRow("repeated") << "1,1" << QList<int>() << "names board 1 twice";
        QTest::newRow("repeated apart") << "3,1,3" << QList<int>() << "names board 3 twice";
        QTest::newRow("empty at the end") << "1," << QList<int>() << "empty address";
        QTest::newRow("empty at the start") << ",1" << QList<int>() << "empty address";
        QTest::newRow("empty between") << "1,,2" << QList<int>() << "empty address";
        QTest::newRow("nothing") << "" << QList<int>() << "empty address";
        // Zero, 255 and text that is not a number all draw the same range message.
        QTest::newRow("zero") << "0" << QList<int>() << "1..254";
        QTest::newRow("broadcast") << "255" << QList<int>() << "1..254";
        QTest::newRow("not a number") << "1,x" << QList<int>() << "1..254";
    }
    void boardListIsReadByTheRule()
    {
        QFETCH(QString, list);
        QFETCH(QList<int>, boards);
        QFETCH(QString, error);
        SimOptions options;
        // Only --boards is passed, so any refusal comes from the list itself.
        const auto refused = ParseArguments({QStringLiteral("--boards"), list}, &options);
        if (boards.isEmpty()) {
            QVERIFY(refused.has_value());
            QVERIFY2(QString::fromStdString(*refused).contains(error), refused->c_str());
        } else {
            QVERIFY2(!refused.has_value(), refused->c_str());
            // Order is kept: "254,7" must come back as 254 then 7, not sorted.
            QCOMPARE(QList<int>(options.boards.begin(), options.boards.end()), boards);
        }
    }

    // Names are letters, digits, '-', '_' and '.', and stay in the folder.
    void portNameIsReadByTheRule_data()
    {
        // Rows give a port name and whether it is accepted; every refused name must draw the
        // "letters, digits" message.
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("plain") << "SIM1" << true;
        QTest::newRow("every allowed sign") << "sim-2_b.x" << true;
        // A leading dot is allowed as long as the name is not "." or "..".
        QTest::newRow("dot first") << ".sim" << true;
        QTest::newRow("empty") << "" << false;
        QTest::newRow("this folder") << "." << false;
        QTest::newRow("the folder above") << ".." << false;
        QTest::newRow("a path") << "a/b" << false;
        QTest::newRow("above the folder") << "../SIM1" << false;
        QTest::newRow("a blank") << "SIM 1" << false;
        QTest::newRow("a tab") << "SIM\t1" << false;
        QTest::newRow("a newline") << "SIM1\n" << false;
        QTest::newRow("an escape sequence") << "\x1b[31mSIM" << false;
        QTest::newRow("delete") << "SIM\x7f" << false;
        // Letters outside ASCII are refused even though they are letters.
        QTest::newRow("non-ASCII letters") << QStringLiteral("端口") << false;
        QTest::newRow("an accented letter") << QStringLiteral("SIMé") << false;
        QTest::newRow("a colon") << "SIM:1" << false;
        QTest::newRow("a wildcard") << "SIM*" << false;
    }
    void portNameIsReadByTheRule()
    {
        QFETCH(QString, name);
        QFETCH(bool, accepted);
        SimOptions options;
        const auto refused = ParseArguments({QStringLiteral("--name"), name}, &options);
        QCOMPARE(!refused.has_value(), accepted);
        if (accepted)
            QCOMPARE(QString::fromStdString(options.name), name);
        else
            QVERIFY2(QString::fromStdString(*refused).contains("letters, digits"), refused->c_str());
    }

    // Cut replies and header noise: each refused with a clear message when
    // it cannot be done.
    void faultOptionsAreRead_data()
    {
        // Each row is a full argument list, the cut count and header-noise flag it should set, and
        // an error fragment when refused.
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("cutEvery");
        QTest::addColumn<bool>("headerNoise");
        QTest::addColumn<QString>("error");  // empty: accepted
        QTest::newRow("cut every third") << QStringList{"--cut-every", "3"} << 3 << false << QString();
        QTest::newRow("header noise") << QStringList{"--noise", "5", "--header-noise"} << 0 << true << QString();
        // Option order does not matter: --header-noise may come before the --noise it needs.
        QTest::newRow("header noise first") << QStringList{"--header-noise", "--noise", "5"} << 0 << true << QString();
        QTest::newRow("header noise without noise") << QStringList{"--header-noise"} << 0 << false << "needs --noise";
        // A negative count is refused as not a whole number, and a missing count as needing a
        // number.
        QTest::newRow("cut every -1") << QStringList{"--cut-every", "-1"} << 0 << false << "whole number";
        QTest::newRow("cut every what") << QStringList{"--cut-every"} << 0 << false << "needs a number";
    }
    void faultOptionsAreRead()
    {
        QFETCH(QStringList, arguments);
        QFETCH(int, cutEvery);
        QFETCH(bool, headerNoise);
        QFETCH(QString, error);
        SimOptions options;
        const auto refused = ParseArguments(arguments, &options);
        if (!error.isEmpty()) {
            QVERIFY(refused.has_value());
            QVERIFY2(QString::fromStdString(*refused).contains(error), refused->c_str());
            return;
        }
        QVERIFY2(!refused.has_value(), refused->c_str());
        QCOMPARE(options.cutEvery, cutEvery);
        QCOMPARE(options.headerNoise, headerNoise);
        // The usage text must document both fault options by name.
        const QString usage = QString::fromLatin1(SimUsage());
        QVERIFY(usage.contains(QLatin1String("--cut-every N")) && usage.contains(QLatin1String("--header-noise")));
    }

    // Each grab's truth follows the gripper's behaviour: where the part is
    // met, the speed, the wear, the missed grabs and the time scale.
    void grippersPlayTheirBehaviour_data()
    {
        // Each row is a behaviour, a grab speed, the expected grip time of each grab in ms
        // (negative for a miss), and the opening at each grip.
        QTest::addColumn<GripperBehaviour>("behaviour");
        QTest::addColumn<int>("speed");
        QTest::addColumn<QList<double>>("gripMs");  // a negative figure: no grip
        QTest::addColumn<QList<int>>("openings");
        // 700 counts at 500 a second, then 200 strain at 1500 a second.
        const double grip = 1400 + 200.0 / 1500 * 1000;
        GripperBehaviour steady;
        QTest::newRow("steady") << steady << 500 << QList<double>{grip, grip, grip} << QList<int>{300, 300, 300};
        // At 1000 a second the same 700 counts take 700 ms, so grip is about 833.3 ms.
        QTest::newRow("twice the speed") << steady << 1000 << QList<double>{700 + 200.0 / 1.5, 700 + 200.0 / 1.5}
                                         << QList<int>{300, 300};
        GripperBehaviour larger;
        // A part met at 500 leaves 500 counts to travel: 1000 ms at 500 a second, plus the 133.3
        // ms squeeze.
        larger.objectAt = 500;
        QTest::newRow("a larger part") << larger << 500 << QList<double>{1000 + 200.0 / 1.5} << QList<int>{500};
        GripperBehaviour missing;
        // With missEvery 2 the second and fourth grabs find nothing, so they carry no grip time
        // and no opening.
        missing.missEvery = 2;
        QTest::newRow("every second grab misses")
            << missing << 500 << QList<double>{grip, -1, grip, -1} << QList<int>{300, -1, 300, -1};
        GripperBehaviour worn;
        // Drift -2.5 moves the part 2.5 counts closer each grab: travel 700, 702.5, 705 counts,
        // openings reported as 300, 297, 295.
        worn.drift = -2.5;
        QTest::newRow("wear") << worn << 1000 << QList<double>{700 + 200.0 / 1.5, 702.5 + 200.0 / 1.5, 705 + 200.0 / 1.5}
                              << QList<int>{300, 297, 295};
        GripperBehaviour fast;
        // Time scale 10 divides every duration by ten, so the grip takes about 153.3 ms.
        fast.timeScale = 10;
        QTest::newRow("ten times faster") << fast << 500 << QList<double>{grip / 10, grip / 10} << QList<int>{300, 300};
    }
    void grippersPlayTheirBehaviour()
    {
        QFETCH(GripperBehaviour, behaviour);
        QFETCH(int, speed);
        QFETCH(QList<double>, gripMs);
        QFETCH(QList<int>, openings);
        BoardModel board(1, behaviour);
        // Half a second of hold between grab and release in every cycle.
        const std::vector<GrabTruth> truth = RunCycles(board, int(gripMs.size()), speed, 0.5);
        QCOMPARE(int(truth.size()), int(gripMs.size()));
        for (int i = 0; i < gripMs.size(); ++i) {
            // Grabs are numbered from 1 and every one belongs to board 1.
            QCOMPARE(truth[i].grab, i + 1);
            QCOMPARE(truth[i].board, 1);
            if (gripMs[i] < 0) {
                // A miss has neither grip time nor opening; the message names the grab number.
                QVERIFY2(!truth[i].gripMs && !truth[i].openingAtGrip, qPrintable(QString::number(i + 1)));
            } else {
                QVERIFY(truth[i].gripMs && truth[i].openingAtGrip);
                // Grip time must agree within 0.01 ms of the worked figure.
                QVERIFY2(qAbs(*truth[i].gripMs - gripMs[i]) < 0.01,
                         qPrintable(QStringLiteral("grab %1: %2 ms").arg(i + 1).arg(*truth[i].gripMs)));
                QCOMPARE(*truth[i].openingAtGrip, openings[i]);
            }
            // From where the jaws stopped: the part, or the MIN limit after a miss.
            const double closedAt = gripMs[i] < 0 ? 0 : openings[i];
            // Release time is the travel back to 1000 over the speed: steady at 500 gives (1000 -
            // 300) / 500 * 1000 = 1400 ms.
            const double release = (1000 - closedAt) / speed * 1000 / behaviour.timeScale;
            QVERIFY(truth[i].releaseMs);
            // The tolerance is one count's travel time, 2 ms at speed 500 and scale 1, plus 0.01
            // ms.
            QVERIFY2(qAbs(*truth[i].releaseMs - release) <= 1000.0 / speed / behaviour.timeScale + 0.01,
                     qPrintable(QStringLiteral("grab %1: released in %2 ms").arg(i + 1).arg(*truth[i].releaseMs)));
        }
    }

    void aHeldPartSlipsAfterItsTime()
    {
        GripperBehaviour slipping;
        // The held part slips 300 ms after the grip.
        slipping.slipAfterMs = 300;
        BoardModel board(1, slipping);
        std::string note;
        board.Apply(CMD_GRAB, {1000, 200}, &note);
        // 700 counts at 1000 a second plus 200 / 1500 s of squeeze is 833 ms, so at 1000 ms it has
        // been held about 167 ms.
        Run(board, 1.0);  // held after 833 ms
        QCOMPARE(board.strain(), 200);
        QCOMPARE(board.opening(), 300);
        // Another 150 ms reaches about 1150 ms, past the slip at about 1133 ms, and the slip must
        // show in the returned notes.
        const std::vector<std::string> notes = board.Advance(0.1 + 0.05);
        QVERIFY(std::any_of(notes.begin(), notes.end(), [](const std::string& n) { return n.find("slips") != std::string::npos; }));
        QVERIFY(board.strain() < 200);
        QVERIFY(board.opening() < 300);
        // After a further second the jaws have closed fully on nothing.
        Run(board, 1.0);
        QCOMPARE(board.opening(), 0);
        QCOMPARE(board.strain(), 0);
        board.FinishGrabs();
        const std::vector<GrabTruth> truth = board.TakeFinishedGrabs();
        QCOMPARE(truth.size(), std::size_t{1});
        // The truth still records the opening at the moment of the grip, 300, not where the jaws
        // ended.
        QCOMPARE(*truth[0].openingAtGrip, 300);
    }

    void scatterIsRepeatedBySeed()
    {
        GripperBehaviour scattered;
        // Jitter 4 lets the part's place vary by up to 4 counts about 300.
        scattered.jitter = 4;
        const auto openings = [](GripperBehaviour behaviour) {
            BoardModel board(1, behaviour);
            QList<int> seen;
            // Eight grab cycles at speed 1000 with no hold; only the opening at each grip is kept.
            for (const GrabTruth& grab : RunCycles(board, 8, 1000, 0))
                seen << *grab.openingAtGrip;
            return seen;
        };
        const QList<int> first = openings(scattered);
        // The same behaviour and seed must give the same sequence again.
        QCOMPARE(openings(scattered), first);
        for (int opening : first)
            QVERIFY2(opening >= 296 && opening <= 304, qPrintable(QString::number(opening)));
        // adjacent_find with not_equal_to finds a pair of neighbours that differ, so the openings
        // are not all the same.
        QVERIFY(std::adjacent_find(first.begin(), first.end(), std::not_equal_to<int>()) != first.end());
        // Another seed must change the sequence.
        scattered.seed = 2;
        QVERIFY(openings(scattered) != first);
    }

    void gripperOptionsAreRead_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("error");  // empty: accepted
        // Every gripper option at once; each value is checked field by field below.
        QTest::newRow("all of them") << QStringList{"--object-size", "420", "--jitter", "1.5", "--seed", "7",
                                                    "--miss-every", "5", "--slip-after", "250", "--drift", "-0.5",
                                                    "--time-scale", "20", "--truth", "t.csv"}
                                     << QString();
        // --no-object and --object-size together are refused as excluding each other.
        QTest::newRow("no object and a size") << QStringList{"--no-object", "--object-size", "300"} << "exclude";
        QTest::newRow("time scale zero") << QStringList{"--time-scale", "0"} << "from 1 to 1000";
        QTest::newRow("negative jitter") << QStringList{"--jitter", "-1"} << "from 0";
        // "nan" is refused with the same message as a negative jitter.
        QTest::newRow("jitter not a number") << QStringList{"--jitter", "nan"} << "from 0";
        QTest::newRow("miss every what") << QStringList{"--miss-every", "x"} << "whole number";
        QTest::newRow("truth without a file") << QStringList{"--truth"} << "needs a file";
    }
    void gripperOptionsAreRead()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, error);
        SimOptions options;
        const auto refused = ParseArguments(arguments, &options);
        if (!error.isEmpty()) {
            QVERIFY(refused.has_value());
            QVERIFY2(QString::fromStdString(*refused).contains(error), refused->c_str());
            return;
        }
        QVERIFY2(!refused.has_value(), refused->c_str());
        const GripperBehaviour& gripper = options.gripper;
        QCOMPARE(gripper.objectAt, 420.0);
        QCOMPARE(gripper.jitter, 1.5);
        QCOMPARE(gripper.seed, std::uint64_t{7});
        QCOMPARE(gripper.missEvery, 5);
        QCOMPARE(gripper.slipAfterMs, 250);
        QCOMPARE(gripper.drift, -0.5);
        QCOMPARE(gripper.timeScale, 20.0);
        QCOMPARE(options.truthFile, std::string("t.csv"));
        // With no arguments the part sits at 300, time runs at scale 1 and no truth file is set.
        SimOptions defaults;
        QVERIFY(ParseArguments({}, &defaults) == std::nullopt);
        QCOMPARE(defaults.gripper.objectAt, 300.0);
        QCOMPARE(defaults.gripper.timeScale, 1.0);
        QVERIFY(defaults.truthFile.empty());
    }

    void readsTrafficCaptures_data()
    {
        QTest::addColumn<QString>("text");
        // Times are measured from the first chunk's stamp, so the data needs no epoch.
        QTest::addColumn<QList<int>>("times");     // ms after the first chunk's stamp
        QTest::addColumn<QString>("directions");  // R or T a chunk
        QTest::addColumn<QList<QByteArray>>("bytes");
        QTest::addColumn<int>("skipped");
        // 12.345 to 12.350 is 5 ms and to 13.001 is 656 ms; TX chunks are the ones read as not
        // received.
        QTest::newRow("TX and RX in order")
            << "2026-12-16T10:11:12.345 TX EB 90 01 01 14 16\n2026-12-16T10:11:12.350 RX EE 16 01\n"
               "2026-12-16T10:11:13.001 RX 07\n"
            << QList<int>{0, 5, 656} << "TRR"
            << QList<QByteArray>{QByteArray::fromHex("EB9001011416"), QByteArray::fromHex("EE1601"),
                                 QByteArray::fromHex("07")}
            << 0;
        // Times stay continuous across a change of day, month and year, and a CRLF ending is
        // accepted.
        QTest::newRow("over midnight and a month's end")
            << "2026-12-31T23:59:59.990 RX 01\n2027-01-01T00:00:00.010 RX 02\r\n" << QList<int>{0, 20} << "RR"
            << QList<QByteArray>{QByteArray::fromHex("01"), QByteArray::fromHex("02")} << 0;
        // A later line with an earlier stamp yields a negative offset, -500 ms; pacing such gaps
        // is CaptureTiming's job.
        QTest::newRow("a clock set back is read as it stands")
            << "2026-12-16T10:00:01.000 RX 01\n2026-12-16T10:00:00.500 RX 02\n" << QList<int>{0, -500} << "RR"
            << QList<QByteArray>{QByteArray::fromHex("01"), QByteArray::fromHex("02")} << 0;
        // Offsets are applied before comparing: 11:00:00.250+01:00 is 250 ms after 10:00:00.000Z,
        // and 08:30:00.500-01:30 is 500 ms after it; the stamp with no offset lands 750 ms after,
        // as if read as UTC.
        QTest::newRow("UTC offsets")
            << "2026-12-16T10:00:00.000Z RX 01\n2026-12-16T11:00:00.250+01:00 TX 02\n"
               "2026-12-16T08:30:00.500-01:30 RX 03\n2026-12-16T10:00:00.750 RX 04\n"
            << QList<int>{0, 250, 500, 750} << "RTRR"
            << QList<QByteArray>{QByteArray::fromHex("01"), QByteArray::fromHex("02"), QByteArray::fromHex("03"),
                                 QByteArray::fromHex("04")}
            << 0;
        // Only the first comment line goes uncounted; the repeated comment line and five malformed
        // zones (no colon, a bad digit, an unknown letter, +24:00, no space before RX) make the
        // six skipped lines.
        QTest::newRow("the opening comment line is no skipped line")
            << "# Varnex 1.0.0.1, port /dev/pts/3, board 1\n2026-12-16T10:00:00.000Z RX 01\n"
               "# Varnex 1.0.0.1, port /dev/pts/3, board 1\n2026-12-16T10:00:00.000+0100 RX 02\n"
               "2026-12-16T10:00:00.000+01:0x RX 02\n2026-12-16T10:00:00.000Y RX 02\n"
               "2026-12-16T10:00:00.000+24:00 RX 02\n2026-12-16T10:00:00.000ZRX 02\n"
            << QList<int>{0} << "R" << QList<QByteArray>{QByteArray::fromHex("01")} << 6;
        // Only the final line, which has no trailing newline, is read; the eleven lines before it
        // are counted as skipped.
        QTest::newRow("lines of another form are skipped")
            << "# a comment\n\n2026-12-16T10:00:00.000 RX ee 16\n2026-12-16T10:00:00.000 RX EE  16\n"
               "2026-12-16T10:00:00.000 XX EE\n2026-12-16T10:00:00.000 RX\n2026-12-16 10:00:00.000 RX EE\n"
               "2026-12-16T10:00:00.00 RX EE\n2026-12-16T10:00:00.000 RX EE \n2026-13-16T10:00:00.000 RX EE\n"
               "2026-12-16T10:00:00.000 RX EEE\n2026-12-16T10:00:00.000 RX 16"
            << QList<int>{0} << "R" << QList<QByteArray>{QByteArray::fromHex("16")} << 11;
        // Longer than a line may be: read past, never held whole.
        const int tooLong = int(CaptureReader::kLongestLine) + 3;
        // The long line is valid-looking hex pairs longer than kLongestLine; it counts as one
        // skipped line and the chunks on both sides survive.
        QTest::newRow("a line too long between two chunks")
            << "2026-12-16T10:00:00.000 RX 01\n2026-12-16T10:00:00.100 RX " + QString(tooLong / 3, 'A').replace("A", "AB ")
                   + "AB\n2026-12-16T10:00:00.200 RX 02\n"
            << QList<int>{0, 200} << "RR" << QList<QByteArray>{QByteArray::fromHex("01"), QByteArray::fromHex("02")}
            << 1;
        // NUL characters with no newline at all form one overlong line: no chunk, one skip.
        QTest::newRow("one enormous line of zeros") << QString(3 * tooLong, QChar(0)) << QList<int>{} << ""
                                                    << QList<QByteArray>{} << 1;
        // An overlong last line with no newline is still counted once.
        QTest::newRow("a line too long at the end")
            << "2026-12-16T10:00:00.000 RX 01\n" + QString(tooLong, 'x') << QList<int>{0} << "R"
            << QList<QByteArray>{QByteArray::fromHex("01")} << 1;
    }
    void readsTrafficCaptures()
    {
        QFETCH(QString, text);
        QFETCH(QList<int>, times);
        QFETCH(QString, directions);
        QFETCH(QList<QByteArray>, bytes);
        QFETCH(int, skipped);
        std::istringstream in(text.toStdString());
        CaptureReader reader(in);
        // Read twice: a replay starts over at each opening of the port.
        for (int pass = 0; pass < 2; ++pass) {
            std::vector<CaptureChunk> chunks;
            // Next yields chunks until the stream is exhausted.
            while (auto chunk = reader.Next())
                chunks.push_back(*chunk);
            QCOMPARE(reader.skipped(), skipped);
            QCOMPARE(int(chunks.size()), int(times.size()));
            for (std::size_t i = 0; i < chunks.size(); ++i) {
                QCOMPARE(int(chunks[i].stampMs - chunks[0].stampMs), times[int(i)]);
                QCOMPARE(chunks[i].received, directions[int(i)] == QLatin1Char('R'));
                // The chunk's raw bytes are compared as a QByteArray against the hex of the line.
                QCOMPARE(QByteArray(reinterpret_cast<const char*>(chunks[i].bytes.data()),
                                    qsizetype(chunks[i].bytes.size())),
                         bytes[int(i)]);
            }
            reader.Rewind();
        }
    }

    // When each chunk is played, from the gaps between the stamps: as they
    // are, up to the longest wait, backwards as forwards.
    void capturesKeepTheirTiming_data()
    {
        // Each row gives raw stamps, the play time of each chunk from the first, and whether its
        // gap was changed.
        QTest::addColumn<QList<qint64>>("stamps");  // ms, from any epoch
        QTest::addColumn<QList<qint64>>("at");      // ms after the first chunk
        QTest::addColumn<QList<bool>>("adjusted");
        const qint64 y2026 = 1797417072345;  // 2026-12-16T10:11:12.345Z
        const qint64 y2400 = 13599999999000;
        // Gaps up to this limit are played as they are; a longer gap, forward or back, waits
        // exactly this long.
        const qint64 longest = CaptureTiming::kLongestGapMs;
        QTest::newRow("gaps as they are") << QList<qint64>{y2026, y2026 + 5, y2026 + 5, y2026 + 1005}
                                          << QList<qint64>{0, 5, 5, 1005} << QList<bool>{false, false, false, false};
        QTest::newRow("the longest gap as it is")
            << QList<qint64>{y2026, y2026 + longest} << QList<qint64>{0, longest} << QList<bool>{false, false};
        // The jump to the far stamp is cut to the longest wait, and the 10 ms after it keeps its
        // size: longest + 10.
        QTest::newRow("a far gap is the longest wait")
            << QList<qint64>{y2026, y2400, y2400 + 10} << QList<qint64>{0, longest, longest + 10}
            << QList<bool>{false, true, false};
        // Going back 300 ms waits 300 ms forward and is flagged; the next stamp, 100 ms later,
        // plays at 400.
        QTest::newRow("a stamp going back waits as long, and the next ones keep their gaps")
            << QList<qint64>{y2026, y2026 - 300, y2026 - 200} << QList<qint64>{0, 300, 400}
            << QList<bool>{false, true, false};
        // A long jump backwards is cut to the longest wait too, and the following 1 ms gap is
        // kept.
        QTest::newRow("back from the year 2400")
            << QList<qint64>{y2400, y2026, y2026 + 1} << QList<qint64>{0, longest, longest + 1}
            << QList<bool>{false, true, false};
    }
    void capturesKeepTheirTiming()
    {
        QFETCH(QList<qint64>, stamps);
        QFETCH(QList<qint64>, at);
        QFETCH(QList<bool>, adjusted);
        // One timing object across the row, since each step depends on the stamp before it.
        CaptureTiming timing;
        for (int i = 0; i < stamps.size(); ++i) {
            const CaptureTiming::Step step = timing.Next(stamps[i]);
            QCOMPARE(step.atMs, at[i]);
            QCOMPARE(step.adjusted(), adjusted[i]);
        }
    }

    void repliesDecodeOnTheConsoleSide()
    {
        BoardModel board(1);
        std::string note;
        // Setting the limits answers with an opening-limits reply carrying the new MAX and MIN,
        // even with MIN below zero.
        const auto limits = board.Apply(CMD_SET_OPENING, {900, -100}, &note);
        QVERIFY(limits);
        QCOMPARE(limits->code, RSP_OPENING_LIMITS);
        // The reply is framed with the response header and decoded the way the console reads it.
        const auto frame = EncodeFrame(kResponseHeader, 1, limits->code, limits->values);
        // The buffer starts zeroed, and the encoded frame is copied into its front.
        FrameBuffer buf{};
        std::copy(frame.begin(), frame.end(), buf);
        const auto decoded = DecodeResponse(buf);
        QCOMPARE(std::get<OpeningLimits>(decoded).max, 900);
        QCOMPARE(std::get<OpeningLimits>(decoded).min, -100);

        const auto read = board.Apply(CMD_READ_OPENING, {}, &note);
        // Reading the opening answers under the request's own code with the stored MAX and MIN.
        QCOMPARE(read->code, CMD_READ_OPENING);
        QCOMPARE(read->values, (std::vector<int>{900, -100}));
        // Saving parameters and zero calibration give no reply to frame.
        QVERIFY(!board.Apply(CMD_SAVE_PARAMS, {}, &note));
        QVERIFY(!board.Apply(CMD_ZERO_CAL, {}, &note));
    }

    void grabClosesOnTheObjectAndSqueezesToTheThreshold()
    {
        BoardModel board(1);
        std::string note;
        // Speed 500, force 200: the part at 300 is reached after 1400 ms.
        board.Apply(CMD_GRAB, {500, 200}, &note);
        Run(board, 0.5);
        // After 0.5 s the jaw has moved about 250 counts, so it is between 1000 and 300 and not
        // yet squeezing.
        QVERIFY(board.opening() < 1000 && board.opening() > 300);
        QCOMPARE(board.strain(), 0);
        // By 2.5 s in all the jaw has reached the part and squeezed to 200.
        Run(board, 2.0);
        QCOMPARE(board.opening(), 300);
        QCOMPARE(board.strain(), 200);
        const auto status = board.Apply(CMD_READ_STATUS, {}, &note);
        // The status reply carries opening 300, strain 200 and 200 again.
        QCOMPARE(status->values, (std::vector<int>{300, 200, 200}));

        board.Apply(CMD_RELEASE, {1000}, &note);
        // 700 counts back at 1000 a second take 700 ms, inside the one-second run.
        Run(board, 1.0);
        QCOMPARE(board.opening(), 1000);
        QCOMPARE(board.strain(), 0);
    }

    void continuousGrabHoldsTheThresholdToo()
    {
        BoardModel board(1);
        std::string note;
        // 700 ms to the part plus 400 / 1500 s, about 267 ms, of squeeze; three seconds is ample.
        board.Apply(CMD_GRAB_HOLD, {1000, 400}, &note);
        Run(board, 3.0);
        QCOMPARE(board.opening(), 300);
        QCOMPARE(board.strain(), 400);
    }

    void emergencyStopFreezesTheJaw()
    {
        BoardModel board(1);
        std::string note;
        // At speed 200 the jaw has moved only about 100 counts after half a second, so it is still
        // mid-travel when stopped.
        board.Apply(CMD_GRAB, {200, 200}, &note);
        Run(board, 0.5);
        board.Apply(CMD_ESTOP, {}, &note);
        const int stopped = board.opening();
        Run(board, 1.0);
        // A full second later the opening has not changed.
        QCOMPARE(board.opening(), stopped);
    }

    void limitsBoundTheTravel()
    {
        BoardModel board(1);
        std::string note;
        // MAX 800, MIN 500: the part at 300 lies outside the travel.
        board.Apply(CMD_SET_OPENING, {800, 500}, &note);
        board.Apply(CMD_GRAB, {1000, 100}, &note);
        Run(board, 2.0);
        // The object at 300 lies below MIN: the jaw stops at MIN, nothing held.
        QCOMPARE(board.opening(), 500);
        QCOMPARE(board.strain(), 0);
        board.Apply(CMD_RELEASE, {1000}, &note);
        Run(board, 1.0);
        // Release opens only to MAX, 800, not to 1000.
        QCOMPARE(board.opening(), 800);
    }
};

// No application object is created; the moc output is included because SimTest is declared in this
// file.
QTEST_APPLESS_MAIN(SimTest)
#include "tst_sim.moc"
