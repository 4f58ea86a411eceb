#pragma once
// Reading a traffic capture: one line per chunk read or written, as
//   2026-12-16T10:11:12.345 TX EB 90 01 01 14 16
// (local time with milliseconds, TX or RX, the bytes as two-digit upper-case
// hexadecimal separated by single blanks).

#include <cstdint>
#include <istream>
#include <vector>

struct CaptureChunk {
    std::int64_t atMs;  // milliseconds after the capture's first chunk
    bool received;      // RX: bytes the console received; TX: bytes it sent
    std::vector<std::uint8_t> bytes;
};

// The chunks in the order of the file. Lines not of that form are skipped and
// counted in `skipped`. A time earlier than the chunk before it (a clock set
// back) counts as that chunk's time, so the order of the file always holds.
std::vector<CaptureChunk> ReadCapture(std::istream& in, int* skipped);
