#pragma once
// Turning a verified response frame into the values the console shows.

#include "protocol/FrameAssembler.h"
#include "protocol/PayloadField.h"

#include <cstdint>
#include <variant>

namespace protocol {

struct OpeningLimits {
    int max;
    int min;
};

struct GripperStatus {
    int opening;
    int strain;
    int strainThreshold;
};

using DecodedResponse = std::variant<std::monostate, OpeningLimits, GripperStatus>;

// Reads the response code at entry 4 and the values after it, by the reply
// table. A frame whose LEN (entry 3) is too short for its code's values,
// like an unknown code, decodes to std::monostate: entries past its end are
// never read as values.
DecodedResponse DecodeResponse(const FrameBuffer& frame);

// False when the frame is a reply whose values decode and one of them lies
// outside the range a board sends it in (the reply table's): such a frame
// is made of the bytes of two, however its checksum came out.
bool BoardCouldSend(const FrameBuffer& frame);

}  // namespace protocol
