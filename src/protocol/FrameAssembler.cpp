#include "FrameAssembler.h"

namespace protocol {

namespace {

bool ChecksumMatches(FrameAssembly rx, std::uint8_t checksum)
{
    rx.sum = 0;
    for (std::uint32_t i = 2; i + 1 < rx.len; ++i)
        rx.sum = static_cast<std::uint8_t>(rx.sum + rx.buf[i]);
    return checksum == rx.sum;
}

}  // namespace

FeedResult FeedFrameByte(FrameHeader header, FrameAssembly rx, int address, std::uint8_t b)
{
    switch (rx.state) {
    case 1:
        if (b == header.second)
            rx.state = 2;
        else if (b != header.first)
            rx.state = 0;
        return FeedResult::Pending;
    case 2:
        if (b == address)
            rx.state = 3;
        else
            rx.state = (b == header.first) ? 1 : 0;
        return FeedResult::Pending;
    case 3:
        if (b > kMaxFrameLen) {
            rx.state = 0;
            return FeedResult::Overlong;
        }
        rx.buf[0] = header.first;
        rx.buf[1] = header.second;
        rx.buf[2] = address & 0xFF;
        rx.buf[3] = b;
        rx.index = 4;
        rx.len = std::uint32_t{b} + kFrameOverhead;
        rx.state = 4;
        return FeedResult::Pending;
    case 4:
        // Storage that no longer fits the state (its owner reset the length
        // under a frame in progress) is given up: the search starts afresh.
        if (rx.index < 4 || rx.len > kFrameBufferSize || static_cast<std::uint32_t>(rx.index) >= rx.len) {
            rx.state = (b == header.first) ? 1 : 0;
            return FeedResult::Pending;
        }
        rx.buf[rx.index] = b;
        if (static_cast<std::uint32_t>(rx.index) + 1 != rx.len) {
            ++rx.index;
            return FeedResult::Pending;
        }
        rx.state = 0;
        return ChecksumMatches(rx, b) ? FeedResult::FrameGood : FeedResult::FrameBad;
    default:
        rx.state = (b == header.first) ? 1 : 0;
        return FeedResult::Pending;
    }
}

}  // namespace protocol
