// The protocol on its own: frames written, bytes assembled into frames,
// frames decoded, and numbers read from field texts.

#include "FieldNumber.h"
#include "FrameAssembler.h"
#include "FrameCodec.h"
#include "ResponseDecoder.h"
#include "vectors/ExampleFrames.h"

#include <QTest>

#include <initializer_list>
#include <vector>

using namespace protocol;

Q_DECLARE_METATYPE(std::vector<std::uint8_t>)

namespace {

// Feeds a stream and returns each good frame's bytes, in order.
struct Listener {
    FrameAssemblyStorage rx;
    int address = 1;
    std::vector<std::vector<std::uint8_t>> frames;
    int bad = 0;
    int overlong = 0;

    void Feed(const std::vector<std::uint8_t>& bytes)
    {
        for (std::uint8_t b : bytes) {
            switch (FeedFrameByte(kResponseHeader, rx.view(), address, b)) {
            case FeedResult::FrameGood:
                frames.emplace_back(rx.buf, rx.buf + rx.len);
                break;
            case FeedResult::FrameBad:
                ++bad;
                break;
            case FeedResult::Overlong:
                ++overlong;
                break;
            case FeedResult::Pending:
                break;
            }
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
        auto join = [](std::initializer_list<std::vector<std::uint8_t>> parts) {
            std::vector<std::uint8_t> out;
            for (const auto& p : parts)
                out.insert(out.end(), p.begin(), p.end());
            return out;
        };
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
        QCOMPARE(whole.rx.state, 0);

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
        Listener noCommandYet;
        noCommandYet.address = -1;
        noCommandYet.Feed(vectors::ResponseExamples()[0].frame);
        QVERIFY(noCommandYet.frames.empty());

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

    void frameInProgressWhoseLengthWasResetIsGivenUp()
    {
        // The state lives for the whole run, the length with its dialog: a
        // new dialog starts with length 0 under a frame in progress.
        Listener l;
        l.rx.state = 4;
        l.rx.index = 7;
        l.rx.len = 0;
        std::vector<std::uint8_t> stream(1000, 0x00);
        const auto& good = vectors::ResponseExamples()[0].frame;
        stream.insert(stream.end(), good.begin(), good.end());
        l.Feed(stream);
        QCOMPARE(int(l.frames.size()), 1);
        QCOMPARE(l.rx.state, 0);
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
    }
    void decodes()
    {
        QFETCH(std::vector<std::uint8_t>, body);
        QFETCH(int, kind);
        QFETCH(int, a);
        QFETCH(int, b);
        QFETCH(int, c);
        FrameBuffer frame{};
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
};

QTEST_APPLESS_MAIN(ProtocolTest)
#include "tst_protocol.moc"
