#pragma once
// Constants of the gripper's serial protocol: frame headers, command and
// response codes, and the board addresses with a meaning of their own.

#include <cstddef>
#include <cstdint>

namespace protocol {

struct FrameHeader {
    std::uint8_t first;
    std::uint8_t second;
};

inline constexpr FrameHeader kCommandHeader{0xEB, 0x90};
inline constexpr FrameHeader kResponseHeader{0xEE, 0x16};

// Both the transmit and the receive buffer hold 256 entries, so a frame
// (LEN + 5 bytes) fits while LEN is at most 251.
inline constexpr std::size_t kFrameBufferSize = 256;
inline constexpr std::size_t kFrameOverhead = 5;  // two header bytes, address, LEN, checksum
inline constexpr int kMaxFrameLen = static_cast<int>(kFrameBufferSize - kFrameOverhead);

// LEN counts the code and the data. The longest reply the console decodes
// (the status: three values) and the longest command (two values); the
// reply and command tables (Replies.h, Commands.h) check them.
inline constexpr int kLongestReplyLen = 7;
inline constexpr int kLongestCommandLen = 5;

inline constexpr std::uint8_t CMD_SAVE_PARAMS = 0x01;
inline constexpr std::uint8_t CMD_GRAB = 0x10;
inline constexpr std::uint8_t CMD_RELEASE = 0x11;
inline constexpr std::uint8_t CMD_SET_OPENING = 0x12;
inline constexpr std::uint8_t CMD_READ_OPENING = 0x13;
inline constexpr std::uint8_t CMD_READ_STATUS = 0x14;
inline constexpr std::uint8_t CMD_ESTOP = 0x16;
inline constexpr std::uint8_t CMD_GRAB_HOLD = 0x18;
inline constexpr std::uint8_t CMD_ZERO_CAL = 0x40;

inline constexpr std::uint8_t RSP_OPENING_LIMITS = 0x15;

inline constexpr int BOARD_ID_DEFAULT = 1;
inline constexpr int BOARD_ID_BROADCAST = 255;

}  // namespace protocol
