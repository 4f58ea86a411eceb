// Any byte stream through the reply assembler, with good replies set into it:
// it never leaves its buffer, reports only frames whose checksum holds, whose
// values a board sends and that carry the address asked for, and finds every
// good reply that no other good frame overlaps (a fragment or a frame that
// fails costs no reply behind it). The reply stream, fed the same bytes in
// two pieces, reports the same frames and decodes the same values.
//
// Input: the first byte picks the board address the console last used (0
// standing for "no command yet"), the second byte's lowest bit the mode that
// takes every address. The rest is a program for the stream: 0x00 to 0x03 set
// a good reply there (bit 0: status or limits; its values, brought into the
// ranges a board sends, and in the any-address mode its address, from the
// bytes after it), 0xFE puts the next byte in as it is, and any other byte
// stands for itself.

#include "protocol/FrameAssembler.h"
#include "protocol/FrameCodec.h"
#include "protocol/Replies.h"
#include "protocol/ReplyStream.h"
#include "protocol/ResponseDecoder.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <vector>

using namespace protocol;

namespace {

void Check(bool condition)
{
    if (!condition)
        std::abort();
}

struct Placed {
    std::size_t at;
    std::vector<std::uint8_t> bytes;
};

struct Stream {
    std::vector<std::uint8_t> bytes;
    std::vector<Placed> replies;
};

Stream Build(const std::uint8_t* data, std::size_t size, int address)
{
    Stream out;
    std::size_t i = 0;
    auto next = [&]() -> std::uint8_t { return i < size ? data[i++] : 0; };
    while (i < size) {
        const std::uint8_t op = data[i++];
        if (op == 0xFE) {
            out.bytes.push_back(next());
        } else if (op <= 0x03) {
            const bool status = (op & 1) != 0;
            const FrameType* type = FindReplyType(status ? CMD_READ_STATUS : CMD_READ_OPENING);
            std::vector<int> values;
            for (int v = 0; v < type->fieldCount; ++v) {
                const ValueRange range = type->fields[v].range;
                values.push_back(range.low + (next() | (next() << 8)) % (range.high - range.low + 1));
            }
            const auto to = static_cast<std::uint8_t>(address == kAnyAddress ? next() : address);
            auto frame = EncodeFrame(kResponseHeader, to, status ? CMD_READ_STATUS : CMD_READ_OPENING, values);
            out.replies.push_back({out.bytes.size(), frame});
            out.bytes.insert(out.bytes.end(), frame.begin(), frame.end());
        } else {
            out.bytes.push_back(op);
        }
    }
    return out;
}

bool SameValues(const DecodedResponse& a, const DecodedResponse& b)
{
    if (const auto* limits = std::get_if<OpeningLimits>(&a)) {
        const auto* other = std::get_if<OpeningLimits>(&b);
        return other && other->max == limits->max && other->min == limits->min;
    }
    if (const auto* status = std::get_if<GripperStatus>(&a)) {
        const auto* other = std::get_if<GripperStatus>(&b);
        return other && other->opening == status->opening && other->strain == status->strain
               && other->strainThreshold == status->strainThreshold;
    }
    return std::holds_alternative<std::monostate>(b);
}

// One frame's end as the machine reported it: its fate, and for a good one
// where it ended in the stream and its bytes.
struct Ended {
    FeedResult fate;
    std::size_t end;  // index of its last byte
    std::vector<std::uint8_t> bytes;
};

// The stream's events match the machine's results: the same fates in the
// same order, and each good frame with its bytes and values.
void CheckStream(const Stream& stream, int address, std::size_t cut, const std::vector<Ended>& ended)
{
    ReplyStream replies;
    replies.SetAddress(address);
    cut = std::min(cut, stream.bytes.size());
    std::vector<ReplyEvent> events = replies.Feed(stream.bytes.data(), cut);
    for (ReplyEvent& event : replies.Feed(stream.bytes.data() + cut, stream.bytes.size() - cut))
        events.push_back(std::move(event));
    Check(events.size() == ended.size());
    for (std::size_t i = 0; i < events.size(); ++i) {
        Check(events[i].fate == ended[i].fate);
        if (ended[i].fate != FeedResult::FrameGood)
            continue;
        const Reply& reply = events[i].reply;
        Check(reply.frame == ended[i].bytes);
        Check(reply.code == reply.frame[4] && reply.address == reply.frame[2]);
        FrameBuffer buf{};
        std::copy(reply.frame.begin(), reply.frame.end(), buf);
        Check(SameValues(reply.values, DecodeResponse(buf)));
    }
}

// Feeds the byte at stream index `at`; keeps every frame it ended.
void Feed(FrameAssembler& rx, int address, std::uint8_t b, std::size_t at, std::vector<Ended>& ended)
{
    rx.Feed(address, b, [&](const FrameEnd& end) {
        Check(end.fate != FeedResult::Pending && end.behind <= at);
        Check(address != kAnyAddress || end.fate != FeedResult::OtherAddress);
        const FrameBuffer& buf = rx.frame();
        Check(rx.frameLength() <= kLongestReplyLen + kFrameOverhead);
        Ended frame{end.fate, at - end.behind, {}};
        if (end.fate == FeedResult::FrameGood) {
            Check(address == kAnyAddress || buf[2] == (address & 0xFF));
            Check(FrameChecksum(buf, rx.frameLength()) == buf[rx.frameLength() - 1]);
            Check(BoardCouldSend(buf));
            frame.bytes.assign(buf, buf + rx.frameLength());
        }
        ended.push_back(std::move(frame));
    });
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 2)
        return 0;
    const int address = (data[1] & 1) ? kAnyAddress : data[0] == 0 ? -1 : data[0];
    const Stream stream = Build(data + 2, size - 2, address);

    FrameAssembler rx(kResponseHeader, kLongestReplyLen, &BoardCouldSend);
    std::vector<Ended> ended;
    for (std::size_t i = 0; i < stream.bytes.size(); ++i)
        Feed(rx, address, stream.bytes[i], i, ended);
    CheckStream(stream, address, data[0], ended);
    for (int entry : rx.frame())
        Check(entry >= 0 && entry <= 255);

    // Whatever the stream left half-done ends within a few frames' length
    // of bytes that start nothing new.
    std::size_t at = stream.bytes.size();
    for (std::size_t i = 0; i < kFrameBufferSize && !rx.searching(); ++i)
        Feed(rx, address, 0x00, at++, ended);
    Check(rx.searching());

    // Every reply set into the stream is found where it lies, unless another
    // good frame took some of its bytes.
    for (const Placed& reply : stream.replies) {
        const std::size_t end = reply.at + reply.bytes.size() - 1;
        const bool found = std::any_of(ended.begin(), ended.end(), [&](const Ended& e) {
            return e.fate == FeedResult::FrameGood && e.end == end && e.bytes == reply.bytes;
        });
        if (address == -1) {
            Check(!found);
            continue;
        }
        const bool overlapped = std::any_of(ended.begin(), ended.end(), [&](const Ended& e) {
            return e.fate == FeedResult::FrameGood && e.end >= reply.at && e.end + 1 - e.bytes.size() <= end
                   && !(e.end == end && e.bytes == reply.bytes);
        });
        Check(found || overlapped);
    }
    if (address == -1)
        return 0;

    const auto to = static_cast<std::uint8_t>(address == kAnyAddress ? 0x42 : address);
    const auto frame = EncodeFrame(kResponseHeader, to, CMD_READ_STATUS, {-1234, 4095, 3000});
    std::vector<Ended> last;
    for (std::size_t i = 0; i < frame.size(); ++i)
        Feed(rx, address, frame[i], i, last);
    Check(last.size() == 1 && last[0].fate == FeedResult::FrameGood && last[0].end == frame.size() - 1);
    const auto status = std::get<GripperStatus>(DecodeResponse(rx.frame()));
    Check(status.opening == -1234 && status.strain == 4095 && status.strainThreshold == 3000);
    return 0;
}
