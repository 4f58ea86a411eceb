#pragma once
// The commands the boards take, as one table: code, name and payload fields
// with their ranges. Every program writes and reads command frames from it.

#include "protocol/CommandLimits.h"
#include "protocol/PayloadField.h"
#include "protocol/Protocol.h"

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <vector>

namespace protocol {

inline constexpr PayloadField kSpeedField{"speed", ValueKind::Unsigned16, kSpeedRange};
inline constexpr PayloadField kForceField{"force", ValueKind::Unsigned16, kForceRange};
// MIN must also be below MAX: the senders check that beside the ranges.
inline constexpr PayloadField kMaxField{"max", ValueKind::Signed16, kOpeningRange};
inline constexpr PayloadField kMinField{"min", ValueKind::Signed16, kOpeningRange};

inline constexpr FrameType kCommandTypes[] = {
    {CMD_SAVE_PARAMS, "save", 0, {}},
    {CMD_GRAB, "grab", 2, {kSpeedField, kForceField}},
    {CMD_RELEASE, "release", 1, {kSpeedField}},
    {CMD_SET_OPENING, "set_opening", 2, {kMaxField, kMinField}},
    {CMD_READ_OPENING, "read_opening", 0, {}},
    {CMD_READ_STATUS, "status", 0, {}},
    {CMD_ESTOP, "estop", 0, {}},
    {CMD_GRAB_HOLD, "grab_hold", 2, {kSpeedField, kForceField}},
    {CMD_ZERO_CAL, "zero", 0, {}},
};

// The command with this code; nullptr for a byte that is no command code.
constexpr const FrameType* FindCommandType(std::uint8_t code)
{
    for (const FrameType& type : kCommandTypes) {
        if (type.code == code)
            return &type;
    }
    return nullptr;
}

// The LEN of a command frame; -1 for a byte that is no command code.
constexpr int CommandLen(std::uint8_t code)
{
    const FrameType* type = FindCommandType(code);
    return type ? type->Len() : -1;
}

constexpr int LongestCommandLen()
{
    int longest = 0;
    for (const FrameType& type : kCommandTypes)
        longest = type.Len() > longest ? type.Len() : longest;
    return longest;
}
static_assert(LongestCommandLen() == kLongestCommandLen, "kLongestCommandLen is the table's longest command");

// Writes address, LEN, code and `values` (one for each of the command's
// fields, in frame order) from entry 2 on, and returns the frame's total
// length. The header is left to the caller, the checksum to SealFrame.
// `code` must be in the table.
std::size_t WriteCommandBody(std::uint8_t* frame, std::uint8_t address, std::uint8_t code, const int* values,
                             std::size_t count);
inline std::size_t WriteCommandBody(std::uint8_t* frame, std::uint8_t address, std::uint8_t code,
                                    std::initializer_list<int> values)
{
    return WriteCommandBody(frame, address, code, values.begin(), values.size());
}

// The whole command frame: header, body and checksum.
std::vector<std::uint8_t> EncodeCommand(std::uint8_t address, std::uint8_t code, const std::vector<int>& values);

// A command frame read back: its address, LEN, command and values (by the
// table's fields, MAX and MIN signed). `frame` holds the whole frame.
template <typename Entry>
DecodedFrame DecodeCommand(const Entry* frame)
{
    return DecodeFrameAs(FindCommandType(static_cast<std::uint8_t>(frame[4])), frame);
}

}  // namespace protocol
