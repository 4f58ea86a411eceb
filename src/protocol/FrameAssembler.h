#pragma once
// The byte machine that finds, collects and verifies frames on the line.
//
// States: 0 searching for the first header byte, 1 first header byte seen,
// 2 whole header seen (next byte is the address), 3 address accepted (next
// byte is LEN), 4 collecting code, data and checksum.
//
// The machine works on storage it does not own, so that the console can keep
// its assembler state where the rest of its receive state lives.

#include "Protocol.h"

#include <cstdint>

namespace protocol {

enum class FeedResult {
    Pending,    // the byte was consumed; no frame is complete
    FrameGood,  // the byte completed a frame whose checksum matches
    FrameBad,   // the byte completed a frame whose checksum does not match
    Overlong,   // the LEN byte announced a frame larger than the buffer; dropped
};

using FrameBuffer = int[kFrameBufferSize];

struct FrameAssembly {
    int& state;
    int& index;        // entry that receives the next body byte
    FrameBuffer& buf;  // one frame byte (0..255) per entry
    std::uint32_t& len;  // total length of the frame being collected
    std::uint8_t& sum;   // checksum computed over the collected frame
};

// Takes one received byte. `address` is the only address byte accepted in
// state 2; a value outside 0..255 accepts none.
FeedResult FeedFrameByte(FrameHeader header, FrameAssembly rx, int address, std::uint8_t b);

// Storage for one machine, for users that keep it in one place.
struct FrameAssemblyStorage {
    int state = 0;
    int index = 0;
    FrameBuffer buf{};
    std::uint32_t len = 0;
    std::uint8_t sum = 0;

    FrameAssembly view() { return {state, index, buf, len, sum}; }
};

}  // namespace protocol
