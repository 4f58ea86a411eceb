#pragma once
// The lines of a traffic capture (BASE-traffic.txt), written by the
// console's recording and read by the simulator's replay: a comment line
// naming the program, its version, the port and the board address, then
// one line a chunk of bytes sent (TX) or received (RX):
//
//   # Varnex 1.0.0.1, port /dev/ttyUSB0, board 1
//   2026-12-16T02:11:12.345Z TX EB 90 01 01 14 16
//
// The bytes are two-digit upper-case hexadecimal separated by single blanks.
// Captures of older consoles carry a UTC offset (+HH:MM) or none instead of
// the Z; they are read as they stand.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace record {

enum class Direction { Sent, Received };

// The opening comment line; each part (UTF-8) is put on one line with its
// runs of white space made one blank.
std::string TrafficHeader(std::string_view version, std::string_view port, std::string_view board);
// The opening comment line, which a reader skips.
bool IsTrafficHeader(std::string_view line);

// One chunk's line, with its line break.
std::string TrafficLine(std::int64_t wallMs, Direction direction, std::string_view bytes);

struct TrafficChunk {
    std::int64_t wallMs;  // milliseconds since the epoch, in UTC
    Direction direction;
    std::vector<std::uint8_t> bytes;
};

// One line without its line break (a carriage return before it is taken as
// part of the break); none when it is not a chunk's line.
std::optional<TrafficChunk> ReadTrafficLine(std::string_view line);

}  // namespace record
