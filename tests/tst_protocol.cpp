// The protocol on its own: frames written, bytes assembled into frames,
// frames decoded, and numbers read from field texts.

#include "protocol/Commands.h"
#include "protocol/FieldNumber.h"
#include "protocol/FieldText.h"
#include "protocol/FrameAssembler.h"
#include "protocol/FrameCodec.h"
#include "protocol/Replies.h"
#include "protocol/ReplyStream.h"
#include "protocol/ResponseDecoder.h"
#include "vectors/ExampleFrames.h"

#include <QTest>

#include <algorithm>
#include <initializer_list>
#include <iterator>
#include <vector>

using namespace protocol;

Q_DECLARE_METATYPE(std::vector<std::uint8_t>)

namespace {

// Feeds a stream and keeps each good frame's bytes, in order, and a count of
// everything else the machine reported.
struct Listener {
    explicit Listener(int longestLen = kMaxFrameLen, FrameHeader header = kResponseHeader) : rx(header, longestLen) {}

    FrameAssembler rx;
    int address = 1;
    std::vector<std::vector<std::uint8_t>> frames;
    int bad = 0;
    int overlong = 0;
    int otherAddress = 0;
    int notListening = 0;

    void Feed(const std::vector<std::uint8_t>& bytes)
    {
        for (std::uint8_t b : bytes)
            rx.Feed(address, b, [this](const FrameEnd& end) { Count(end.fate); });
    }

    void Count(FeedResult fate)
    {
        switch (fate) {
        case FeedResult::FrameGood:
            frames.emplace_back(rx.frame(), rx.frame() + rx.frameLength());
            break;
        case FeedResult::FrameBad:
        case FeedResult::ImpossibleValue:
            ++bad;
            break;
        case FeedResult::Overlong:
            ++overlong;
            break;
        case FeedResult::OtherAddress:
            ++otherAddress;
            break;
        case FeedResult::NotListening:
            ++notListening;
            break;
        case FeedResult::Pending:
            break;
        }
    }
};

std::vector<std::uint8_t> Join(std::initializer_list<std::vector<std::uint8_t>> parts)
{
    std::vector<std::uint8_t> out;
    for (const auto& p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

std::vector<std::uint8_t> StatusReply(std::uint8_t address, int opening, int strain = 2048, int threshold = 3000)
{
    return EncodeFrame(kResponseHeader, address, CMD_READ_STATUS, {opening, strain, threshold});
}

std::vector<std::uint8_t> LimitsReply(std::uint8_t address, int max, int min)
{
    return EncodeFrame(kResponseHeader, address, RSP_OPENING_LIMITS, {max, min});
}

// A frame as the table names it: "grab 500 200".
QString Named(const DecodedFrame& decoded)
{
    QStringList words{QString::fromLatin1(decoded.type ? decoded.type->name : "unknown")};
    for (int value : decoded.values)
        words << QString::number(value);
    return words.join(QLatin1Char(' '));
}

// The values a reply decoded to, in frame order; none when it decoded to none.
QList<int> ValuesOf(const DecodedResponse& values)
{
    if (const auto* limits = std::get_if<OpeningLimits>(&values))
        return {limits->max, limits->min};
    if (const auto* status = std::get_if<GripperStatus>(&values))
        return {status->opening, status->strain, status->strainThreshold};
    return {};
}

// What a reply stream made of the bytes: each frame's fate and, for a good
// one, its address, code, values and bytes in one line.
struct StreamRecord {
    QList<int> fates;
    QStringList replies;

    void Take(std::vector<ReplyEvent> events)
    {
        for (const ReplyEvent& event : events) {
            fates << int(event.fate);
            if (event.fate != FeedResult::FrameGood)
                continue;
            const Reply& reply = event.reply;
            QStringList values;
            for (int value : ValuesOf(reply.values))
                values << QString::number(value);
            replies << QStringLiteral("board %1 code %2 values %3 frame %4")
                           .arg(reply.address)
                           .arg(reply.code, 2, 16, QLatin1Char('0'))
                           .arg(values.join(QLatin1Char(',')),
                                QByteArray(reinterpret_cast<const char*>(reply.frame.data()),
                                           qsizetype(reply.frame.size()))
                                    .toHex(' '));
        }
    }
};

}  // namespace

class ProtocolTest : public QObject {
    Q_OBJECT

private slots:
    void encodesEveryExampleFrame()
    {
        for (const auto& example : vectors::CommandExamples())
            QCOMPARE(EncodeFrame(kCommandHeader, example.address, example.code, example.values), example.frame);
    }

    // The command table writes each example frame byte for byte, also in
    // place over a buffer that held a longer frame, and reads it back to
    // the command and values it was written from.
    void commandTableEncodesAndDecodesEveryExample_data()
    {
        QTest::addColumn<int>("example");
        QTest::addColumn<QString>("named");
        const char* names[] = {"status", "read_opening", "save", "zero", "release 500", "grab 500 200",
                               "grab_hold 500 200", "set_opening 1000 -800", "estop", "set_opening 13000 -3000"};
        QCOMPARE(std::size(names), vectors::CommandExamples().size());
        for (std::size_t i = 0; i < std::size(names); ++i)
            QTest::newRow(vectors::CommandExamples()[i].name) << int(i) << QString::fromLatin1(names[i]);
    }
    void commandTableEncodesAndDecodesEveryExample()
    {
        QFETCH(int, example);
        QFETCH(QString, named);
        const vectors::CommandExample& e = vectors::CommandExamples()[std::size_t(example)];
        QCOMPARE(EncodeCommand(e.address, e.code, e.values), e.frame);

        std::uint8_t buffer[kFrameBufferSize];
        std::fill(std::begin(buffer), std::end(buffer), 0xA5);
        buffer[0] = kCommandHeader.first;
        buffer[1] = kCommandHeader.second;
        const std::size_t count = WriteCommandBody(buffer, e.address, e.code, e.values.data(), e.values.size());
        SealFrame(buffer, count);
        QCOMPARE(std::vector<std::uint8_t>(buffer, buffer + count), e.frame);

        const DecodedFrame decoded = DecodeCommand(e.frame.data());
        QCOMPARE(Named(decoded), named);
        QCOMPARE(decoded.values, e.values);
        QCOMPARE(int{decoded.address}, int{e.address});
        QCOMPARE(decoded.code, e.code);
        QCOMPARE(decoded.len, int{e.frame[3]});
        QVERIFY(decoded.Fits());
        QCOMPARE(CommandLen(e.code), int{e.frame[3]});
    }

    // Every command in the table has its example frame, so that the table
    // and the examples cannot drift apart; no reply code is a command.
    void everyCommandHasAnExample()
    {
        for (const FrameType& type : kCommandTypes) {
            QVERIFY2(std::any_of(vectors::CommandExamples().begin(), vectors::CommandExamples().end(),
                                 [&](const vectors::CommandExample& e) { return e.code == type.code; }),
                     type.name);
        }
        QCOMPARE(int(std::size(kCommandTypes)), 9);
        QCOMPARE(FindCommandType(RSP_OPENING_LIMITS), nullptr);
        QCOMPARE(CommandLen(RSP_OPENING_LIMITS), -1);
    }

    // A frame that does not fit its code is read for what it is: its LEN
    // kept, its values only when its LEN covers them.
    void commandTableReadsFramesThatDoNotFit_data()
    {
        QTest::addColumn<std::vector<std::uint8_t>>("body");  // code and payload
        QTest::addColumn<QString>("named");
        QTest::addColumn<bool>("fits");
        QTest::newRow("grab one value short") << std::vector<std::uint8_t>{0x10, 0xF4, 0x01} << "grab" << false;
        QTest::newRow("grab with a byte to spare")
            << std::vector<std::uint8_t>{0x10, 0xF4, 0x01, 0xC8, 0x00, 0x77} << "grab 500 200" << false;
        QTest::newRow("status with a payload") << std::vector<std::uint8_t>{0x14, 0x01, 0x02} << "status" << false;
        QTest::newRow("a reply's code") << std::vector<std::uint8_t>{0x15, 0xE8, 0x03, 0xE0, 0xFC} << "unknown"
                                        << false;
        QTest::newRow("MAX and MIN read signed")
            << std::vector<std::uint8_t>{0x12, 0xFF, 0xFF, 0x00, 0x80} << "set_opening -1 -32768" << true;
        QTest::newRow("speed and force read unsigned")
            << std::vector<std::uint8_t>{0x18, 0xFF, 0xFF, 0x00, 0x80} << "grab_hold 65535 32768" << true;
    }
    void commandTableReadsFramesThatDoNotFit()
    {
        QFETCH(std::vector<std::uint8_t>, body);
        QFETCH(QString, named);
        QFETCH(bool, fits);
        std::vector<std::uint8_t> frame{0xEB, 0x90, 0x07, std::uint8_t(body.size())};
        frame.insert(frame.end(), body.begin(), body.end());
        frame.push_back(0);
        SealFrame(frame.data(), frame.size());
        const DecodedFrame decoded = DecodeCommand(frame.data());
        QCOMPARE(Named(decoded), named);
        QCOMPARE(decoded.len, int(body.size()));
        QCOMPARE(int{decoded.address}, 7);
        QCOMPARE(decoded.Fits(), fits);
    }

    // The reply table reads each example reply and writes it back byte for
    // byte.
    void replyTableEncodesAndDecodesEveryExample_data()
    {
        QTest::addColumn<int>("example");
        QTest::addColumn<QString>("named");
        const char* names[] = {"read_opening 1000 -800", "opening_limits 1000 -800", "status 500 2048 3000",
                               "read_opening 5870 -4586"};
        QCOMPARE(std::size(names), vectors::ResponseExamples().size());
        for (std::size_t i = 0; i < std::size(names); ++i)
            QTest::newRow(vectors::ResponseExamples()[i].name) << int(i) << QString::fromLatin1(names[i]);
    }
    void replyTableEncodesAndDecodesEveryExample()
    {
        QFETCH(int, example);
        QFETCH(QString, named);
        const std::vector<std::uint8_t>& frame = vectors::ResponseExamples()[std::size_t(example)].frame;
        const DecodedFrame decoded = DecodeReply(frame.data());
        QCOMPARE(Named(decoded), named);
        QVERIFY(decoded.Fits());
        QCOMPARE(EncodeReply(decoded.address, decoded.code, decoded.values), frame);

        FrameBuffer buffer{};
        std::copy(frame.begin(), frame.end(), buffer);
        QCOMPARE(ValuesOf(DecodeResponse(buffer)), QList<int>(decoded.values.begin(), decoded.values.end()));
    }

    // Bytes in, replies out, however the bytes are cut: noise, another
    // board's reply, a wrong checksum and a header announcing too long a
    // frame each cost nothing but themselves.
    void replyStreamTakesRepliesHoweverTheBytesAreCut()
    {
        const auto good = StatusReply(1, 500);
        auto wrongSum = good;
        wrongSum.back() ^= 0x01;
        const auto& limits = vectors::ResponseExamples()[1].frame;
        const std::vector<std::uint8_t> stream = Join({{0x00, 0x16, 0xEB, 0x90}, good, StatusReply(2, 600), {0x55},
                                                       wrongSum, limits, {0xEE, 0x16, 0x01, 0x30}, StatusReply(1, -7)});
        const QList<int> fates{int(FeedResult::FrameGood), int(FeedResult::OtherAddress), int(FeedResult::FrameBad),
                               int(FeedResult::FrameGood), int(FeedResult::Overlong), int(FeedResult::FrameGood)};
        const QStringList replies{
            QStringLiteral("board 1 code 14 values 500,2048,3000 frame ee 16 01 07 14 f4 01 00 08 b8 0b dc"),
            QStringLiteral("board 1 code 15 values 1000,-800 frame ee 16 01 05 15 e8 03 e0 fc e2"),
            QStringLiteral("board 1 code 14 values -7,2048,3000 frame ee 16 01 07 14 f9 ff 00 08 b8 0b df"),
        };
        for (std::size_t cut = 1; cut <= stream.size(); ++cut) {
            ReplyStream rx;
            rx.SetAddress(1);
            StreamRecord seen;
            for (std::size_t at = 0; at < stream.size(); at += cut)
                seen.Take(rx.Feed(stream.data() + at, std::min(cut, stream.size() - at)));
            QCOMPARE(seen.fates, fates);
            QCOMPARE(seen.replies, replies);
        }
    }

    // A stream takes no reply before it has an address (no command sent),
    // then only that board's, or every board's in the monitor's mode; a
    // reset forgets a frame cut short.
    void replyStreamFollowsTheAddressInUse()
    {
        ReplyStream rx;
        StreamRecord before;
        before.Take(rx.Feed(StatusReply(1, 10).data(), StatusReply(1, 10).size()));
        QCOMPARE(before.fates, QList<int>{int(FeedResult::NotListening)});

        const auto two = Join({StatusReply(1, 20), StatusReply(2, 30)});
        rx.SetAddress(2);
        StreamRecord second;
        second.Take(rx.Feed(two.data(), two.size()));
        QCOMPARE(second.fates, (QList<int>{int(FeedResult::OtherAddress), int(FeedResult::FrameGood)}));
        QVERIFY(second.replies[0].startsWith(QLatin1String("board 2 code 14 values 30,")));

        rx.SetAddress(kAnyAddress);
        StreamRecord any;
        any.Take(rx.Feed(two.data(), two.size()));
        QCOMPARE(any.replies.size(), 2);
        QVERIFY(any.replies[0].startsWith(QLatin1String("board 1 code 14 values 20,")));

        const auto cut = StatusReply(2, 40);
        rx.Feed(cut.data(), 6);
        rx.Reset();
        StreamRecord after;
        after.Take(rx.Feed(two.data(), two.size()));
        QCOMPARE(after.replies.size(), 2);
    }

    // The longest reply taken is the stream's to choose: a raw send takes
    // replies of any length.
    void replyStreamRefusesRepliesLongerThanItsLongest()
    {
        const auto longReply = EncodeFrame(kResponseHeader, 1, 0x20, {1, 2, 3, 4});
        ReplyStream usual;
        usual.SetAddress(1);
        StreamRecord refused;
        refused.Take(usual.Feed(longReply.data(), longReply.size()));
        QCOMPARE(refused.fates, QList<int>{int(FeedResult::Overlong)});

        ReplyStream raw(kMaxFrameLen);
        raw.SetAddress(1);
        StreamRecord taken;
        taken.Take(raw.Feed(longReply.data(), longReply.size()));
        QCOMPARE(taken.fates, QList<int>{int(FeedResult::FrameGood)});
        QVERIFY(taken.replies[0].startsWith(QLatin1String("board 1 code 20 values  frame")));
    }

    void valuesTravelLowByteFirstAsTwosComplement_data()
    {
        QTest::addColumn<int>("value");
        QTest::addColumn<int>("low");
        QTest::addColumn<int>("high");
        QTest::newRow("-800") << -800 << 0xE0 << 0xFC;
        QTest::newRow("-3000") << -3000 << 0x48 << 0xF4;
        QTest::newRow("13000") << 13000 << 0xC8 << 0x32;
        QTest::newRow("200 keeps its zero high byte") << 200 << 0xC8 << 0x00;
        QTest::newRow("-1") << -1 << 0xFF << 0xFF;
    }
    void valuesTravelLowByteFirstAsTwosComplement()
    {
        QFETCH(int, value);
        QFETCH(int, low);
        QFETCH(int, high);
        std::uint8_t bytes[2] = {};
        PutValue16(bytes, value);
        QCOMPARE(int{bytes[0]}, low);
        QCOMPARE(int{bytes[1]}, high);
    }

    void assemblesStreams_data()
    {
        QTest::addColumn<std::vector<std::uint8_t>>("stream");
        QTest::addColumn<int>("good");
        QTest::addColumn<int>("bad");

        const std::vector<std::uint8_t> limits{0xEE, 0x16, 0x01, 0x05, 0x13, 0xE8, 0x03, 0xE0, 0xFC, 0xE0};
        const auto join = Join;
        QTest::newRow("one frame") << limits << 1 << 0;
        QTest::newRow("repeated first header byte") << join({{0xEE}, limits}) << 1 << 0;
        QTest::newRow("foreign address, then a good frame") << join({{0xEE, 0x16, 0x02}, limits}) << 1 << 0;
        QTest::newRow("header bytes inside the body")
            << std::vector<std::uint8_t>{0xEE, 0x16, 0x01, 0x05, 0x13, 0xEE, 0x16, 0x16, 0xEE, 0x21} << 1 << 0;
        QTest::newRow("LEN 0: the checksum equals the address")
            << std::vector<std::uint8_t>{0xEE, 0x16, 0x01, 0x00, 0x01} << 1 << 0;
        QTest::newRow("two frames back to back") << join({limits, limits}) << 2 << 0;
        auto wrong = limits;
        wrong.back() = 0xE1;
        QTest::newRow("wrong checksum, then a good frame") << join({wrong, limits}) << 1 << 1;
        QTest::newRow("garbage before") << join({{0x00, 0x16, 0xEB, 0x90, 0xEE, 0x00}, limits}) << 1 << 0;
    }
    void assemblesStreams()
    {
        QFETCH(std::vector<std::uint8_t>, stream);
        QFETCH(int, good);
        QFETCH(int, bad);
        Listener whole;
        whole.Feed(stream);
        QCOMPARE(int(whole.frames.size()), good);
        QCOMPARE(whole.bad, bad);
        QVERIFY(whole.rx.searching());

        // Any split gives the same frames: the machine keeps its state
        // between calls.
        for (std::size_t cut = 1; cut < stream.size(); ++cut) {
            Listener split;
            split.Feed({stream.begin(), stream.begin() + static_cast<std::ptrdiff_t>(cut)});
            split.Feed({stream.begin() + static_cast<std::ptrdiff_t>(cut), stream.end()});
            QCOMPARE(split.frames, whole.frames);
        }
    }

    void acceptsOnlyTheAddressOfTheLastCommand()
    {
        // Before the first command no address is taken: the replies then are
        // not another board's, whatever address they carry.
        Listener noCommandYet;
        noCommandYet.address = -1;
        noCommandYet.Feed(vectors::ResponseExamples()[0].frame);
        noCommandYet.Feed(StatusReply(2, 500));
        QVERIFY(noCommandYet.frames.empty());
        QCOMPARE(noCommandYet.notListening, 2);
        QCOMPARE(noCommandYet.otherAddress, 0);

        Listener broadcast;
        broadcast.address = 255;
        broadcast.Feed({0xEE, 0x16, 0xFF, 0x01, 0x14, 0x14});
        QCOMPARE(int(broadcast.frames.size()), 1);

        // With address 0xEE the address test comes before the header test.
        Listener ee;
        ee.address = 0xEE;
        ee.Feed({0xEE, 0x16, 0xEE, 0x01, 0x14, 0x03});
        QCOMPARE(int(ee.frames.size()), 1);
    }

    void overlongFrameIsDroppedAtOnceAndNeverOverrunsTheBuffer()
    {
        Listener l;
        // LEN 252 would need 257 entries. The frame is dropped at its LEN
        // byte, so a good frame right behind it is still found.
        std::vector<std::uint8_t> stream{0xEE, 0x16, 0x01, 252};
        const auto& good = vectors::ResponseExamples()[0].frame;
        stream.insert(stream.end(), good.begin(), good.end());
        l.Feed(stream);
        QCOMPARE(l.overlong, 1);
        QCOMPARE(int(l.frames.size()), 1);

        // LEN 251 is the longest frame that fits: it ends in the last entry.
        Listener longest;
        std::vector<std::uint8_t> frame{0xEE, 0x16, 0x01, 251};
        frame.resize(255, 0x00);
        frame.push_back(static_cast<std::uint8_t>(1 + 251));
        longest.Feed(frame);
        QCOMPARE(int(longest.frames.size()), 1);
        QCOMPARE(longest.frames[0].size(), std::size_t{256});
    }

    // A machine told the longest LEN it takes refuses a longer one at its LEN
    // byte, whatever follows; the replies behind it are found.
    void lengthBeyondTheLongestReplyIsRefusedAtOnce_data()
    {
        QTest::addColumn<int>("len");
        QTest::addColumn<int>("overlong");
        for (int len : {5, 7})
            QTest::addRow("LEN %d is taken", len) << len << 0;
        for (int len : {8, 9, 0x16, 0xEB, 0xEE, 251, 252, 255})
            QTest::addRow("LEN %d is refused", len) << len << 1;
    }
    void lengthBeyondTheLongestReplyIsRefusedAtOnce()
    {
        QFETCH(int, len);
        QFETCH(int, overlong);
        Listener l(kLongestReplyLen);
        l.Feed(Join({{0xEE, 0x16, 0x01, static_cast<std::uint8_t>(len)}, StatusReply(1, 500), StatusReply(1, 600)}));
        QCOMPARE(l.overlong, overlong);
        // A refused LEN costs nothing; a taken one makes a frame that fails,
        // and the reply inside it is found.
        QCOMPARE(int(l.frames.size()), 2);
        QCOMPARE(l.bad, 1 - overlong);
        QCOMPARE(l.frames.back(), StatusReply(1, 600));
    }

    // A stray header, or a reply cut short on the line, in front of good
    // replies costs none of them: the bytes of a frame that fails its
    // checksum are searched again for the next header.
    void strayFragmentCostsNoReply_data()
    {
        QTest::addColumn<std::vector<std::uint8_t>>("fragment");
        QTest::addColumn<int>("bad");  // frames that fail on the way
        QTest::newRow("EE 16 01: the next header byte is no length")
            << std::vector<std::uint8_t>{0xEE, 0x16, 0x01} << 0;
        QTest::newRow("EE 16: the next header byte is no address") << std::vector<std::uint8_t>{0xEE, 0x16} << 0;
        QTest::newRow("EE EE 16 01 01: a header as noise, LEN 1")
            << std::vector<std::uint8_t>{0xEE, 0xEE, 0x16, 0x01, 0x01} << 1;
        QTest::newRow("a limits reply cut before its checksum")
            << std::vector<std::uint8_t>{0xEE, 0x16, 0x01, 0x05, 0x13, 0xE8, 0x03, 0xE0, 0xFC} << 1;
        QTest::newRow("EE 16 01 07 14 10 27") << std::vector<std::uint8_t>{0xEE, 0x16, 0x01, 0x07, 0x14, 0x10, 0x27}
                                              << 1;
        // A status reply cut after each of its bytes from LEN to the last data byte.
        const auto status = StatusReply(1, 321);
        for (std::size_t keep = 4; keep < status.size(); ++keep)
            QTest::addRow("a status reply cut after %zu bytes", keep)
                << std::vector<std::uint8_t>(status.begin(), status.begin() + std::ptrdiff_t(keep)) << 1;
    }
    void strayFragmentCostsNoReply()
    {
        QFETCH(std::vector<std::uint8_t>, fragment);
        QFETCH(int, bad);
        std::vector<std::uint8_t> stream = fragment;
        std::vector<std::vector<std::uint8_t>> sent;
        for (int i = 0; i < 20; ++i) {
            sent.push_back(StatusReply(1, i));
            stream = Join({stream, sent.back()});
        }
        Listener l(kLongestReplyLen);
        l.Feed(stream);
        QCOMPARE(l.frames, sent);
        QCOMPARE(l.bad, bad);
        QVERIFY(l.rx.searching());
    }

    // Fragments and headers as noise between replies, cut anywhere into
    // reads: every whole reply comes out once, in order, and nothing else.
    void cutRepliesAndHeaderNoiseCostOnlyThemselves()
    {
        const auto a = StatusReply(1, 100);
        const auto b = LimitsReply(1, 1000, -800);
        const auto c = StatusReply(1, -3000);
        const std::vector<std::uint8_t> stream =
            Join({{0xEE, 0x16, 0x01, 0x07, 0x14, 0x10, 0x27}, a, {0xEE, 0x16, 0x01, 0x05}, b, {0xEE, 0xEE, 0x16, 0x01},
                  {0xEE, 0x16, 0x01, 0x07, 0x14}, c, {0xEE, 0x16}, a, std::vector<std::uint8_t>(b.begin(), b.end() - 1),
                  c});
        const QStringList replies{
            QStringLiteral("board 1 code 14 values 100,2048,3000 frame ee 16 01 07 14 64 00 00 08 b8 0b 4b"),
            QStringLiteral("board 1 code 15 values 1000,-800 frame ee 16 01 05 15 e8 03 e0 fc e2"),
            QStringLiteral("board 1 code 14 values -3000,2048,3000 frame ee 16 01 07 14 48 f4 00 08 b8 0b 23"),
            QStringLiteral("board 1 code 14 values 100,2048,3000 frame ee 16 01 07 14 64 00 00 08 b8 0b 4b"),
            QStringLiteral("board 1 code 14 values -3000,2048,3000 frame ee 16 01 07 14 48 f4 00 08 b8 0b 23"),
        };
        for (std::size_t cut = 1; cut <= stream.size(); ++cut) {
            ReplyStream rx;
            rx.SetAddress(1);
            StreamRecord seen;
            for (std::size_t at = 0; at < stream.size(); at += cut)
                seen.Take(rx.Feed(stream.data() + at, std::min(cut, stream.size() - at)));
            QCOMPARE(seen.replies, replies);
        }
    }

    // A frame whose checksum passes but which carries a value no board sends
    // (strain and its threshold are 12-bit; an opening lies in the range the
    // console lets the limits be set to) is dropped, and its bytes searched
    // again like a frame that failed its checksum.
    void valueNoBoardSendsIsDropped_data()
    {
        QTest::addColumn<std::vector<std::uint8_t>>("frame");
        QTest::addColumn<bool>("taken");
        QTest::newRow("strain 4095") << StatusReply(1, 500, 4095, 0) << true;
        QTest::newRow("strain 4096") << StatusReply(1, 500, 4096, 0) << false;
        QTest::newRow("threshold 4095") << StatusReply(1, 500, 0, 4095) << true;
        QTest::newRow("threshold 4096") << StatusReply(1, 500, 0, 4096) << false;
        QTest::newRow("threshold 65535") << StatusReply(1, 500, 0, 65535) << false;
        QTest::newRow("opening -3000") << StatusReply(1, -3000) << true;
        QTest::newRow("opening -3001") << StatusReply(1, -3001) << false;
        QTest::newRow("opening 13000") << StatusReply(1, 13000) << true;
        QTest::newRow("opening 13001") << StatusReply(1, 13001) << false;
        QTest::newRow("MAX 13000, MIN -3000") << LimitsReply(1, 13000, -3000) << true;
        QTest::newRow("MAX 12800 (set beyond the label's 1000)") << LimitsReply(1, 12800, -2000) << true;
        QTest::newRow("MAX 13001") << LimitsReply(1, 13001, 0) << false;
        QTest::newRow("MIN -3001") << LimitsReply(1, 1000, -3001) << false;
        QTest::newRow("the example frame with MIN -4586")
            << vectors::ResponseExamples()[3].frame << false;
    }
    void valueNoBoardSendsIsDropped()
    {
        QFETCH(std::vector<std::uint8_t>, frame);
        QFETCH(bool, taken);
        const auto stream = Join({frame, StatusReply(1, 500)});
        ReplyStream rx;
        rx.SetAddress(1);
        StreamRecord seen;
        seen.Take(rx.Feed(stream.data(), stream.size()));
        // Dropped, its bytes are searched again (the example's hold another
        // board's header).
        const int first = int(taken ? FeedResult::FrameGood : FeedResult::ImpossibleValue);
        QCOMPARE(seen.fates.first(), first);
        QCOMPARE(seen.fates.last(), int(FeedResult::FrameGood));
        QCOMPARE(seen.replies.size(), taken ? 2 : 1);
        QVERIFY(seen.replies.last().startsWith(QLatin1String("board 1 code 14 values 500,2048,3000 ")));
    }

    // A status reply cut after two data bytes, run into by the next whole
    // one: the twelve bytes collected pass the checksum and read opening
    // 236, strain 5870. Nothing of that is taken; the whole reply inside is.
    void cutReplyRunIntoByTheNextShowsNothingMadeUp()
    {
        const std::vector<std::uint8_t> cut{0xEE, 0x16, 0x01, 0x07, 0x14, 0xEC, 0x00};
        const auto whole = vectors::ResponseExamples()[2].frame;  // status 500/2048/3000
        const auto stream = Join({cut, whole});
        FrameBuffer mixed{};
        std::copy(stream.begin(), stream.begin() + 12, mixed);
        QCOMPARE(FrameChecksum(mixed, 12), std::uint8_t(mixed[11]));
        QCOMPARE(ValuesOf(DecodeResponse(mixed)), (QList<int>{236, 5870, 0x0701}));

        ReplyStream rx;
        rx.SetAddress(1);
        StreamRecord seen;
        seen.Take(rx.Feed(stream.data(), stream.size()));
        QCOMPARE(seen.fates, (QList<int>{int(FeedResult::ImpossibleValue), int(FeedResult::FrameGood)}));
        QCOMPARE(seen.replies, QStringList{QStringLiteral(
                                   "board 1 code 14 values 500,2048,3000 frame ee 16 01 07 14 f4 01 00 08 b8 0b dc")});
    }

    void resetForgetsAFrameInProgress()
    {
        // Without a reset, a frame cut short fails once the next one has
        // run into it, and the next one is found inside it.
        const std::vector<std::uint8_t> cut{0xEE, 0x16, 0x01, 0x07, 0x14, 0xF4};
        Listener joined(kLongestReplyLen);
        joined.Feed(Join({cut, StatusReply(1, 500)}));
        QCOMPARE(joined.frames, (std::vector<std::vector<std::uint8_t>>{StatusReply(1, 500)}));
        QCOMPARE(joined.bad, 1);

        Listener restarted(kLongestReplyLen);
        restarted.Feed(cut);
        QVERIFY(!restarted.rx.searching());
        QCOMPARE(restarted.rx.inProgress(), cut.size());
        restarted.rx.Reset();
        QVERIFY(restarted.rx.searching());
        QCOMPARE(restarted.rx.inProgress(), std::size_t{0});
        QCOMPARE(restarted.rx.frameLength(), 0u);
        QVERIFY(std::all_of(std::begin(restarted.rx.frame()), std::end(restarted.rx.frame()),
                            [](int entry) { return entry == 0; }));
        restarted.Feed(StatusReply(1, 500));
        QCOMPARE(restarted.frames, (std::vector<std::vector<std::uint8_t>>{StatusReply(1, 500)}));
        QCOMPARE(restarted.bad, 0);
    }

    // What the machine reports for each frame, so that a caller can count
    // replies taken and dropped.
    void reportsWhatBecameOfEachFrame_data()
    {
        QTest::addColumn<std::vector<std::uint8_t>>("stream");
        QTest::addColumn<QList<int>>("results");  // every result but Pending, in order
        const auto good = StatusReply(1, 500);
        auto wrongSum = good;
        wrongSum.back() ^= 0xFF;
        const int kGood = int(FeedResult::FrameGood);
        const int kBad = int(FeedResult::FrameBad);
        const int kOther = int(FeedResult::OtherAddress);
        const int kOverlong = int(FeedResult::Overlong);
        QTest::newRow("good") << good << QList<int>{kGood};
        QTest::newRow("wrong checksum") << wrongSum << QList<int>{kBad};
        QTest::newRow("another board's reply") << StatusReply(2, 500) << QList<int>{kOther};
        QTest::newRow("another board, a wrong checksum, a good reply")
            << Join({StatusReply(7, 1), wrongSum, good}) << QList<int>{kOther, kBad, kGood};
        QTest::newRow("too long, then good") << Join({{0xEE, 0x16, 0x01, 0x30}, good}) << QList<int>{kOverlong, kGood};
        QTest::newRow("noise only") << std::vector<std::uint8_t>{0x00, 0x16, 0xEE, 0x90, 0x14} << QList<int>{};
    }
    void reportsWhatBecameOfEachFrame()
    {
        QFETCH(std::vector<std::uint8_t>, stream);
        QFETCH(QList<int>, results);
        FrameAssembler rx(kResponseHeader, kLongestReplyLen);
        QList<int> reported;
        for (std::uint8_t b : stream)
            rx.Feed(1, b, [&](const FrameEnd& end) { reported.append(int(end.fate)); });
        QCOMPARE(reported, results);
    }

    // A line monitor takes frames of every address, replies and commands
    // alike, each with the address it carried.
    void anyAddressModeTakesEveryBoardsFrames()
    {
        Listener replies(kLongestReplyLen);
        replies.address = kAnyAddress;
        replies.Feed(Join({StatusReply(1, 10), StatusReply(2, 20), StatusReply(0xEE, 30), StatusReply(255, 40),
                           StatusReply(0, 50)}));
        QCOMPARE(replies.otherAddress, 0);
        QCOMPARE(int(replies.frames.size()), 5);
        QCOMPARE(replies.frames[2], StatusReply(0xEE, 30));
        QCOMPARE(replies.frames[3], StatusReply(255, 40));

        Listener commands(kLongestCommandLen, kCommandHeader);
        commands.address = kAnyAddress;
        std::vector<std::uint8_t> stream;
        for (const auto& example : vectors::CommandExamples())
            stream = Join({stream, example.frame});
        commands.Feed(stream);
        QCOMPARE(int(commands.frames.size()), int(vectors::CommandExamples().size()));
        for (std::size_t i = 0; i < commands.frames.size(); ++i)
            QCOMPARE(commands.frames[i], vectors::CommandExamples()[i].frame);
    }

    void decodes_data()
    {
        QTest::addColumn<std::vector<std::uint8_t>>("body");  // code and data
        QTest::addColumn<int>("kind");                        // 0 none, 1 limits, 2 status
        QTest::addColumn<int>("a");
        QTest::addColumn<int>("b");
        QTest::addColumn<int>("c");
        QTest::newRow("status") << std::vector<std::uint8_t>{0x14, 0xF4, 0x01, 0x00, 0x08, 0xB8, 0x0B} << 2 << 500
                                << 2048 << 3000;
        QTest::newRow("read opening") << std::vector<std::uint8_t>{0x13, 0xE8, 0x03, 0xE0, 0xFC} << 1 << 1000 << -800
                                      << 0;
        QTest::newRow("opening limits") << std::vector<std::uint8_t>{0x15, 0xE8, 0x03, 0xE0, 0xFC} << 1 << 1000
                                        << -800 << 0;
        QTest::newRow("FF FF: -1 opening, 65535 strain")
            << std::vector<std::uint8_t>{0x14, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF} << 2 << -1 << 65535 << 65535;
        QTest::newRow("00 80: -32768 opening, 32768 strain")
            << std::vector<std::uint8_t>{0x14, 0x00, 0x80, 0x00, 0x80, 0x00, 0x80} << 2 << -32768 << 32768 << 32768;
        QTest::newRow("unknown code") << std::vector<std::uint8_t>{0x11, 0x01, 0x02} << 0 << 0 << 0 << 0;
        QTest::newRow("limits with a byte to spare")
            << std::vector<std::uint8_t>{0x15, 0xE8, 0x03, 0xE0, 0xFC, 0x77} << 1 << 1000 << -800 << 0;
        // Shorter than the code's values: what lies past the end is never
        // shown as a reading.
        QTest::newRow("status one byte short")
            << std::vector<std::uint8_t>{0x14, 0xF4, 0x01, 0x00, 0x08, 0xB8} << 0 << 0 << 0 << 0;
        QTest::newRow("limits one byte short")
            << std::vector<std::uint8_t>{0x13, 0xE8, 0x03, 0xE0} << 0 << 0 << 0 << 0;
    }
    void decodes()
    {
        QFETCH(std::vector<std::uint8_t>, body);
        QFETCH(int, kind);
        QFETCH(int, a);
        QFETCH(int, b);
        QFETCH(int, c);
        FrameBuffer frame{};
        frame[3] = int(body.size());
        for (std::size_t i = 0; i < body.size(); ++i)
            frame[4 + i] = body[i];
        const DecodedResponse decoded = DecodeResponse(frame);
        QCOMPARE(int(decoded.index()), kind);
        if (const auto* limits = std::get_if<OpeningLimits>(&decoded)) {
            QCOMPARE(limits->max, a);
            QCOMPARE(limits->min, b);
        }
        if (const auto* status = std::get_if<GripperStatus>(&decoded)) {
            QCOMPARE(status->opening, a);
            QCOMPARE(status->strain, b);
            QCOMPARE(status->strainThreshold, c);
        }
    }

    void readsFieldNumbersLikeAtoi_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("value");
        QTest::newRow("blanks then digits then letters") << "  12abc" << 12;
        QTest::newRow("plus sign") << "+9" << 9;
        QTest::newRow("leading zeros") << "007" << 7;
        QTest::newRow("exponent is not read") << "1e2" << 1;
        QTest::newRow("empty") << "" << 0;
        QTest::newRow("letters") << "abc" << 0;
        QTest::newRow("negative") << "-1" << -1;
        QTest::newRow("tab and newline are blanks") << "\t\n 42" << 42;
        QTest::newRow("sign alone") << "-" << 0;
        QTest::newRow("two signs") << "+-5" << 0;
        QTest::newRow("blank after sign") << "- 5" << 0;
        QTest::newRow("largest") << "2147483647" << 2147483647;
        QTest::newRow("smallest") << "-2147483648" << int(-2147483647 - 1);
        QTest::newRow("beyond: nearest limit") << "99999999999" << 2147483647;
        QTest::newRow("beyond below") << "-99999999999999999999" << int(-2147483647 - 1);
        QTest::newRow("one past the largest") << "2147483648" << 2147483647;
        QTest::newRow("full-width digits are not digits") << "１２" << 0;
    }
    void readsFieldNumbersLikeAtoi()
    {
        QFETCH(QString, text);
        QFETCH(int, value);
        QCOMPARE(ReadFieldNumber(text.toStdString()), value);
    }

    // Text as a Chinese input method types it in full-width mode reads as
    // the same text typed in ASCII; everything else is left as it is.
    void normalisesFullWidthDigitsAndSigns_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("normalised");
        QTest::addColumn<int>("value");
        QTest::newRow("full-width digits") << "８００" << "800" << 800;
        QTest::newRow("every full-width digit") << "０１２３４５６７８９" << "0123456789" << 123456789;
        QTest::newRow("full-width minus") << "－８００" << "-800" << -800;
        QTest::newRow("full-width plus") << "＋２５５" << "+255" << 255;
        QTest::newRow("mixed widths") << "1２3" << "123" << 123;
        QTest::newRow("ideographic blank is not a blank") << "　12" << "　12" << 0;
        QTest::newRow("full-width letters stay") << "１ｅ２" << "1ｅ2" << 1;
        QTest::newRow("full-width neighbours stay") << "，．／：" << "，．／：" << 0;
        QTest::newRow("Chinese text stays") << "电路板１" << "电路板1" << 0;
        QTest::newRow("ASCII unchanged") << "  -12abc" << "  -12abc" << -12;
        QTest::newRow("empty") << "" << "" << 0;
    }
    void normalisesFullWidthDigitsAndSigns()
    {
        QFETCH(QString, text);
        QFETCH(QString, normalised);
        QFETCH(int, value);
        const std::string out = NormaliseFieldText(text.toStdString());
        QCOMPARE(QString::fromStdString(out), normalised);
        QCOMPARE(ReadFieldNumber(out), value);
    }

    // Every ASCII text, and bytes that are not UTF-8 at all, pass through
    // unchanged, a cut-off full-width character included.
    void asciiAndBrokenTextPassUnchanged()
    {
        std::string every;
        for (int c = 0; c < 256; ++c)
            every.push_back(static_cast<char>(c));
        QCOMPARE(NormaliseFieldText(every), every);
        const std::string cut("12\xEF\xBC", 4);
        QCOMPARE(NormaliseFieldText(cut), cut);
    }
};

QTEST_APPLESS_MAIN(ProtocolTest)
#include "tst_protocol.moc"
