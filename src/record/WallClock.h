#pragma once
// The wall-clock time of a moment of the monotonic clock a recording runs
// on: every line of a recording agrees with its neighbours even if the
// system clock is set meanwhile.

#include <cstdint>

namespace record {

class WallClock {
public:
    // The wall clock read `wallMs` (milliseconds since the epoch) when the
    // monotonic clock read `monotonic` seconds.
    WallClock(std::int64_t wallMs, double monotonic);

    // Milliseconds since the epoch at `monotonic` seconds.
    std::int64_t MsAt(double monotonic) const;

private:
    std::int64_t m_wallMs;
    double m_monotonic;
};

}  // namespace record
