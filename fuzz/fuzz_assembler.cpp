// Any byte stream through the reply assembler, with good replies set into it:
// it never leaves its buffer, reports only frames whose checksum holds and
// that carry the address asked for, and finds every good reply that no
// earlier fragment runs into. The reply stream, fed the same bytes in two
// pieces, reports the same frames and decodes the same values.
//
// Input: the first byte picks the board address the console last used (0
// standing for "no command yet"), the second byte's lowest bit the mode that
// takes every address. The rest is a program for the stream: 0x00 to 0x03 set
// a good reply there (bit 0: status or limits; its values, and in the
// any-address mode its address, from the bytes after it), 0xFE puts the next
// byte in as it is, and any other byte stands for itself.

#include "protocol/FrameAssembler.h"
#include "protocol/FrameCodec.h"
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
            std::vector<int> values;
            for (int v = 0; v < (status ? 3 : 2); ++v)
                values.push_back(next() | (next() << 8));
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

bool Takes(int address, std::uint8_t b)
{
    return address == kAnyAddress || b == address;
}

// True when a frame that starts before `p` may still be collecting when the
// reply at `p` begins: a header and a taken address whose LEN (one the
// machine takes) reaches past `p`, or a header right before `p` whose address
// byte would be the reply's first byte.
bool Overlapped(const std::vector<std::uint8_t>& s, std::size_t p, int address)
{
    const std::size_t from = p >= kLongestReplyLen + kFrameOverhead ? p - (kLongestReplyLen + kFrameOverhead) : 0;
    for (std::size_t q = from; q + 2 <= p; ++q) {
        if (s[q] != kResponseHeader.first || s[q + 1] != kResponseHeader.second)
            continue;
        if (q + 2 == p) {
            if (Takes(address, s[p]))
                return true;
            continue;
        }
        if (!Takes(address, s[q + 2]) || q + 3 >= p)
            continue;
        const int len = s[q + 3];
        if (len <= kLongestReplyLen && q + static_cast<std::size_t>(len) + kFrameOverhead > p)
            return true;
    }
    return false;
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

// The stream's events match the machine's results byte for byte: the same
// fates in the same order, and each good frame with its bytes and values.
void CheckStream(const Stream& stream, int address, std::size_t cut, const std::vector<FeedResult>& results,
                 const std::vector<std::vector<std::uint8_t>>& goodFrames)
{
    ReplyStream replies;
    replies.SetAddress(address);
    cut = std::min(cut, stream.bytes.size());
    std::vector<ReplyEvent> events = replies.Feed(stream.bytes.data(), cut);
    for (ReplyEvent& event : replies.Feed(stream.bytes.data() + cut, stream.bytes.size() - cut))
        events.push_back(std::move(event));
    std::size_t next = 0;
    std::size_t good = 0;
    for (FeedResult result : results) {
        if (result == FeedResult::Pending)
            continue;
        Check(next < events.size() && events[next].fate == result);
        if (result == FeedResult::FrameGood) {
            const Reply& reply = events[next].reply;
            Check(reply.frame == goodFrames[good]);
            Check(reply.code == reply.frame[4] && reply.address == reply.frame[2]);
            FrameBuffer buf{};
            std::copy(reply.frame.begin(), reply.frame.end(), buf);
            Check(SameValues(reply.values, DecodeResponse(buf)));
            ++good;
        }
        ++next;
    }
    Check(next == events.size());
}

FeedResult Feed(FrameAssembler& rx, int address, std::uint8_t b)
{
    const FeedResult result = rx.Feed(address, b);
    const FrameBuffer& buf = rx.frame();
    Check(rx.frameLength() <= kLongestReplyLen + kFrameOverhead);
    if (result == FeedResult::FrameGood) {
        Check(address == kAnyAddress || buf[2] == (address & 0xFF));
        Check(FrameChecksum(buf, rx.frameLength()) == buf[rx.frameLength() - 1]);
        DecodeResponse(buf);
    }
    Check(address != kAnyAddress || result != FeedResult::OtherAddress);
    return result;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 2)
        return 0;
    const int address = (data[1] & 1) ? kAnyAddress : data[0] == 0 ? -1 : data[0];
    const Stream stream = Build(data + 2, size - 2, address);

    FrameAssembler rx(kResponseHeader, kLongestReplyLen);
    std::vector<FeedResult> results;
    std::vector<std::vector<std::uint8_t>> goodFrames;
    for (std::uint8_t b : stream.bytes) {
        results.push_back(Feed(rx, address, b));
        if (results.back() == FeedResult::FrameGood)
            goodFrames.emplace_back(rx.frame(), rx.frame() + rx.frameLength());
    }
    CheckStream(stream, address, data[0], results, goodFrames);
    for (int entry : rx.frame())
        Check(entry >= 0 && entry <= 255);

    for (const Placed& reply : stream.replies) {
        const std::size_t end = reply.at + reply.bytes.size() - 1;
        if (address == -1) {
            Check(results[end] != FeedResult::FrameGood);
            continue;
        }
        if (!Overlapped(stream.bytes, reply.at, address))
            Check(results[end] == FeedResult::FrameGood);
    }
    if (address == -1)
        return 0;

    // Whatever the stream left half-done ends within one frame's length of
    // bytes that start nothing new; then a good reply is found.
    for (std::size_t i = 0; i < kFrameBufferSize && !rx.searching(); ++i)
        Feed(rx, address, 0x00);
    Check(rx.searching());

    const auto to = static_cast<std::uint8_t>(address == kAnyAddress ? 0x42 : address);
    const auto frame = EncodeFrame(kResponseHeader, to, CMD_READ_STATUS, {-1234, 4095, 3000});
    for (std::size_t i = 0; i < frame.size(); ++i) {
        const FeedResult result = Feed(rx, address, frame[i]);
        Check((result == FeedResult::FrameGood) == (i + 1 == frame.size()));
    }
    const auto status = std::get<GripperStatus>(DecodeResponse(rx.frame()));
    Check(status.opening == -1234 && status.strain == 4095 && status.strainThreshold == 3000);
    return 0;
}
