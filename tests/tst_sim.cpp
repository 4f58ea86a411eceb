// The simulated board on its own: it reads the example frames exactly as the
// console writes them, and its gripper behaves plausibly.

#include "BoardModel.h"
#include "CommandListener.h"
#include "FrameCodec.h"
#include "ResponseDecoder.h"
#include "vectors/ExampleFrames.h"

#include <QTest>

using namespace protocol;

namespace {

std::optional<CommandFrame> Listen(CommandListener& listener, const std::vector<std::uint8_t>& bytes)
{
    std::optional<CommandFrame> last;
    for (std::uint8_t b : bytes) {
        if (auto command = listener.Feed(b))
            last = command;
    }
    return last;
}

// The payload as the board reads it back: 16-bit values as sent.
std::vector<int> AsSent(const std::vector<int>& values)
{
    std::vector<int> out;
    for (int v : values)
        out.push_back(v & 0xFFFF);
    return out;
}

void Run(BoardModel& board, double seconds)
{
    for (int i = 0; i < int(seconds * 100); ++i)
        board.Advance(0.01);
}

}  // namespace

class SimTest : public QObject {
    Q_OBJECT

private slots:
    void readsEveryExampleFrame()
    {
        for (const auto& example : vectors::CommandExamples()) {
            CommandListener listener({1});
            const auto command = Listen(listener, example.frame);
            QVERIFY2(command, example.name);
            QCOMPARE(command->address, int{example.address});
            QCOMPARE(command->code, example.code);
            QCOMPARE(command->payload, AsSent(example.values));
        }
    }

    void ignoresOtherBoardsAndWrongChecksums()
    {
        CommandListener listener({1, 3});
        auto frame = vectors::CommandExamples()[0].frame;  // status request to board 1
        frame[2] = 2;
        SealFrame(frame.data(), frame.size());
        QVERIFY(!Listen(listener, frame));
        frame[2] = 3;
        SealFrame(frame.data(), frame.size());
        QCOMPARE(Listen(listener, frame)->address, 3);
        frame.back() ^= 0x01;
        QVERIFY(!Listen(listener, frame));
        // Garbage before a frame does not hide it.
        std::vector<std::uint8_t> stream{0xEB, 0xEB, 0x00, 0x90};
        const auto& grab = vectors::CommandExamples()[5].frame;
        stream.insert(stream.end(), grab.begin(), grab.end());
        QCOMPARE(Listen(listener, stream)->code, CMD_GRAB);
    }

    void repliesDecodeOnTheConsoleSide()
    {
        BoardModel board(1);
        std::string note;
        const auto limits = board.Apply(CMD_SET_OPENING, AsSent({900, -100}), &note);
        QVERIFY(limits);
        QCOMPARE(limits->code, RSP_OPENING_LIMITS);
        const auto frame = EncodeFrame(kResponseHeader, 1, limits->code, limits->values);
        FrameBuffer buf{};
        std::copy(frame.begin(), frame.end(), buf);
        const auto decoded = DecodeResponse(buf);
        QCOMPARE(std::get<OpeningLimits>(decoded).max, 900);
        QCOMPARE(std::get<OpeningLimits>(decoded).min, -100);

        const auto read = board.Apply(CMD_READ_OPENING, {}, &note);
        QCOMPARE(read->code, CMD_READ_OPENING);
        QCOMPARE(read->values, (std::vector<int>{900, -100}));
        QVERIFY(!board.Apply(CMD_SAVE_PARAMS, {}, &note));
        QVERIFY(!board.Apply(CMD_ZERO_CAL, {}, &note));
    }

    void grabClosesOnTheObjectAndSqueezesToTheThreshold()
    {
        BoardModel board(1);
        std::string note;
        board.Apply(CMD_GRAB, {500, 200}, &note);
        Run(board, 0.5);
        QVERIFY(board.opening() < 1000 && board.opening() > 300);
        QCOMPARE(board.strain(), 0);
        Run(board, 2.0);
        QCOMPARE(board.opening(), 300);
        QCOMPARE(board.strain(), 200);
        const auto status = board.Apply(CMD_READ_STATUS, {}, &note);
        QCOMPARE(status->values, (std::vector<int>{300, 200, 200}));

        board.Apply(CMD_RELEASE, {1000}, &note);
        Run(board, 1.0);
        QCOMPARE(board.opening(), 1000);
        QCOMPARE(board.strain(), 0);
    }

    void continuousGrabHoldsTheThresholdToo()
    {
        BoardModel board(1);
        std::string note;
        board.Apply(CMD_GRAB_HOLD, {1000, 400}, &note);
        Run(board, 3.0);
        QCOMPARE(board.opening(), 300);
        QCOMPARE(board.strain(), 400);
    }

    void emergencyStopFreezesTheJaw()
    {
        BoardModel board(1);
        std::string note;
        board.Apply(CMD_GRAB, {200, 200}, &note);
        Run(board, 0.5);
        board.Apply(CMD_ESTOP, {}, &note);
        const int stopped = board.opening();
        Run(board, 1.0);
        QCOMPARE(board.opening(), stopped);
    }

    void limitsBoundTheTravel()
    {
        BoardModel board(1);
        std::string note;
        board.Apply(CMD_SET_OPENING, AsSent({800, 500}), &note);
        board.Apply(CMD_GRAB, {1000, 100}, &note);
        Run(board, 2.0);
        // The object at 300 lies below MIN: the jaw stops at MIN, nothing held.
        QCOMPARE(board.opening(), 500);
        QCOMPARE(board.strain(), 0);
        board.Apply(CMD_RELEASE, {1000}, &note);
        Run(board, 1.0);
        QCOMPARE(board.opening(), 800);
    }
};

QTEST_APPLESS_MAIN(SimTest)
#include "tst_sim.moc"
