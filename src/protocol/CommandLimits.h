#pragma once
// The values a command frame may carry: speed and force threshold of the
// motion commands, and the jaw-opening limits.

namespace protocol {

struct ValueRange {
    int low;
    int high;

    constexpr bool Contains(int value) const { return value >= low && value <= high; }
};

inline constexpr ValueRange kSpeedRange{1, 1000};
inline constexpr ValueRange kForceRange{0, 1000};
// Both MAX and MIN; MIN must also be below MAX.
inline constexpr ValueRange kOpeningRange{-3000, 13000};

}  // namespace protocol
