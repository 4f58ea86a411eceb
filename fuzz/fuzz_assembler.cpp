// Any byte stream through the reply assembler: it never leaves its buffer,
// always stays in a valid state, reports only frames whose checksum holds,
// and finds a good frame once the garbage before it has run out.
//
// The first input byte picks the board address the console last used (0
// standing for "no command yet"); the rest is the stream.

#include "FrameAssembler.h"
#include "FrameCodec.h"
#include "ResponseDecoder.h"

#include <cstdint>
#include <cstdlib>

using namespace protocol;

namespace {

void Check(bool condition)
{
    if (!condition)
        std::abort();
}

void CheckState(const FrameAssemblyStorage& rx)
{
    Check(rx.state >= 0 && rx.state <= 4);
    if (rx.state == 4) {
        Check(rx.len >= kFrameOverhead && rx.len <= kFrameBufferSize);
        Check(rx.index >= 4 && static_cast<std::uint32_t>(rx.index) < rx.len);
    }
}

void CheckBuffer(const FrameAssemblyStorage& rx)
{
    for (int entry : rx.buf)
        Check(entry >= 0 && entry <= 255);
}

FeedResult Feed(FrameAssemblyStorage& rx, int address, std::uint8_t b)
{
    const FeedResult result = FeedFrameByte(kResponseHeader, rx.view(), address, b);
    CheckState(rx);
    if (result == FeedResult::FrameGood) {
        Check(rx.buf[2] == (address & 0xFF));
        Check(FrameChecksum(rx.buf, rx.len) == rx.buf[rx.len - 1]);
        DecodeResponse(rx.buf);
    }
    return result;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    const int address = data[0] == 0 ? -1 : data[0];
    FrameAssemblyStorage rx;
    for (std::size_t i = 1; i < size; ++i)
        Feed(rx, address, data[i]);
    CheckBuffer(rx);
    if (address < 0)
        return 0;

    // Whatever the garbage left half-done ends within one buffer's length of
    // bytes that start nothing new.
    for (std::size_t i = 0; i < kFrameBufferSize && rx.state != 0; ++i)
        Feed(rx, address, 0x00);
    Check(rx.state == 0);

    const auto frame = EncodeFrame(kResponseHeader, static_cast<std::uint8_t>(address), CMD_READ_STATUS,
                                   {-1234, 4095, 3000});
    for (std::size_t i = 0; i < frame.size(); ++i) {
        const FeedResult result = Feed(rx, address, frame[i]);
        Check((result == FeedResult::FrameGood) == (i + 1 == frame.size()));
    }
    const auto status = std::get<GripperStatus>(DecodeResponse(rx.buf));
    Check(status.opening == -1234 && status.strain == 4095 && status.strainThreshold == 3000);
    return 0;
}
