#pragma once
// A frame seen on the line as one output line: what kind it is, its address
// and code, the values it carries, and its bytes in hexadecimal.

#include "ctl/Record.h"
#include "ctl/TimeStamp.h"

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

namespace ctl {

enum class FrameKind { Reply, Command, BadChecksum, ImpossibleValue, Noise, Overlong };

struct SeenFrame {
    FrameKind kind = FrameKind::Reply;
    // The whole frame, the noise, or an overlong frame's header and address;
    // a dropped frame up to the next frame found inside it.
    std::vector<std::uint8_t> bytes;
    std::chrono::system_clock::time_point when;
};

// Every record has the same fields, so that CSV columns line up; a field
// that does not apply has no value.
Record FrameRecord(OutputFormat format, const SeenFrame& frame);

std::string HexBytes(const std::vector<std::uint8_t>& bytes);

}  // namespace ctl
