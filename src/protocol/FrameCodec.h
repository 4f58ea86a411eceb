#pragma once
// Writing frames: the body (address, LEN, code, 16-bit values low byte
// first) and the checksum that seals it. Command and response frames share
// this layout and differ only in their header.

#include "protocol/Protocol.h"

#include <cstdint>
#include <initializer_list>
#include <vector>

namespace protocol {

// Low 8 bits of the sum of entries 2 .. count-2 (address through the last
// payload byte); the header and the checksum entry itself are not summed.
template <typename Entry>
std::uint8_t FrameChecksum(const Entry* frame, std::size_t count)
{
    std::uint32_t total = 0;
    for (std::size_t i = 2; i + 1 < count; ++i)
        total += static_cast<std::uint8_t>(frame[i]);
    return static_cast<std::uint8_t>(total & 0xFF);
}

// Writes value & 0xFF, then (value >> 8) & 0xFF. Negative values come out
// as their two's complement bytes.
void PutValue16(std::uint8_t* at, int value);

// Writes address, LEN, code and the values from entry 2 on and returns the
// frame's total length (LEN + 5). Entries 0 and 1 (the header) are left to
// the caller.
std::size_t WriteFrameBody(std::uint8_t* frame, std::uint8_t address, std::uint8_t code, const int* values,
                           std::size_t count);
inline std::size_t WriteFrameBody(std::uint8_t* frame, std::uint8_t address, std::uint8_t code,
                                  std::initializer_list<int> values)
{
    return WriteFrameBody(frame, address, code, values.begin(), values.size());
}

// Puts the checksum into entry count-1.
void SealFrame(std::uint8_t* frame, std::size_t count);

// A whole frame: header, body and checksum.
std::vector<std::uint8_t> EncodeFrame(FrameHeader header, std::uint8_t address, std::uint8_t code,
                                      const std::vector<int>& values);

}  // namespace protocol
