#pragma once
// The replies the boards send, as one table: code, name and the values
// they carry, each with the range a board can send it in. A strain value
// and its threshold are 12-bit readings; an opening, current or limit, lies
// in the range the console lets an operator set the limits to (a limit set
// beyond the labels' 0~1000 is read back as set).

#include "protocol/PayloadField.h"
#include "protocol/Protocol.h"

#include <cstdint>
#include <vector>

namespace protocol {

inline constexpr ValueRange kStrainRange{0, 4095};

inline constexpr PayloadField kMaxReplyField{"max", ValueKind::Signed16, kOpeningRange};
inline constexpr PayloadField kMinReplyField{"min", ValueKind::Signed16, kOpeningRange};
inline constexpr PayloadField kOpeningReplyField{"opening", ValueKind::Signed16, kOpeningRange};
inline constexpr PayloadField kStrainReplyField{"strain", ValueKind::Unsigned16, kStrainRange};
inline constexpr PayloadField kStrainThresholdReplyField{"strain_threshold", ValueKind::Unsigned16, kStrainRange};

// The reply to a read of the opening limits and the echo of a set carry
// the same values.
inline constexpr FrameType kReplyTypes[] = {
    {CMD_READ_OPENING, "read_opening", 2, {kMaxReplyField, kMinReplyField}},
    {RSP_OPENING_LIMITS, "opening_limits", 2, {kMaxReplyField, kMinReplyField}},
    {CMD_READ_STATUS, "status", 3, {kOpeningReplyField, kStrainReplyField, kStrainThresholdReplyField}},
};

// The reply with this code; nullptr for a code that no reply has.
constexpr const FrameType* FindReplyType(std::uint8_t code)
{
    for (const FrameType& type : kReplyTypes) {
        if (type.code == code)
            return &type;
    }
    return nullptr;
}

constexpr int LongestReplyLen()
{
    int longest = 0;
    for (const FrameType& type : kReplyTypes)
        longest = type.Len() > longest ? type.Len() : longest;
    return longest;
}
static_assert(LongestReplyLen() == kLongestReplyLen, "kLongestReplyLen is the table's longest reply");

// The whole reply frame from a board: header, body and checksum. `values`
// holds one value for each of the reply's fields; `code` must be in the table.
std::vector<std::uint8_t> EncodeReply(std::uint8_t address, std::uint8_t code, const std::vector<int>& values);

// A reply frame read back by the table. `frame` holds the whole frame.
template <typename Entry>
DecodedFrame DecodeReply(const Entry* frame)
{
    return DecodeFrameAs(FindReplyType(static_cast<std::uint8_t>(frame[4])), frame);
}

}  // namespace protocol
