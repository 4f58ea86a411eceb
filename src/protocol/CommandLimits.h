#pragma once
// The values a command frame may carry: the board address, speed and force
// threshold of the motion commands, and the jaw-opening limits.

#include "protocol/Protocol.h"

namespace protocol {

struct ValueRange {
    int low;
    int high;

    constexpr bool Contains(int value) const { return value >= low && value <= high; }
};

// A board's address, or the broadcast address that every board takes.
inline constexpr ValueRange kBoardIdRange{1, BOARD_ID_BROADCAST};
inline constexpr ValueRange kSpeedRange{1, 1000};
inline constexpr ValueRange kForceRange{0, 1000};
// Both MAX and MIN; MIN must also be below MAX.
inline constexpr ValueRange kOpeningRange{-3000, 13000};

}  // namespace protocol
