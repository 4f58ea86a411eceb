/*
 * Builds frames in a caller's buffer in a fixed order: the header is written first (by EncodeFrame
 * or the caller), then WriteFrameBody fills address, LEN, code and the low-byte-first values and
 * returns the total length. SealFrame must come last, because the checksum it writes sums the body
 * already in place.
 */
#include "protocol/FrameCodec.h"

namespace protocol {

void PutValue16(std::uint8_t* at, int value)
{
    at[0] = static_cast<std::uint8_t>(value & 0xFF);
    at[1] = static_cast<std::uint8_t>((value >> 8) & 0xFF);
}

std::size_t WriteFrameBody(std::uint8_t* frame, std::uint8_t address, std::uint8_t code, const int* values,
                           std::size_t count)
{
    frame[2] = address;
    frame[3] = static_cast<std::uint8_t>(1 + 2 * count);
    frame[4] = code;
    for (std::size_t i = 0; i < count; ++i)
        PutValue16(frame + 5 + 2 * i, values[i]);
    // The length is LEN plus five overhead bytes: two values give LEN 5 and a 10-byte frame.
    return std::size_t{frame[3]} + kFrameOverhead;
}

void SealFrame(std::uint8_t* frame, std::size_t count)
{
    frame[count - 1] = FrameChecksum(frame, count);
}

std::vector<std::uint8_t> EncodeFrame(FrameHeader header, std::uint8_t address, std::uint8_t code,
                                      const std::vector<int>& values)
{
    std::vector<std::uint8_t> frame(kFrameOverhead + 1 + 2 * values.size());
    frame[0] = header.first;
    frame[1] = header.second;
    const std::size_t count = WriteFrameBody(frame.data(), address, code, values.data(), values.size());
    SealFrame(frame.data(), count);
    return frame;
}

}  // namespace protocol
