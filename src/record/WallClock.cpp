/*
 * Maps monotonic-clock seconds onto wall-clock milliseconds from one paired reading, rounding the
 * elapsed time.
 */
#include "record/WallClock.h"

#include <cmath>

namespace record {

WallClock::WallClock(std::int64_t wallMs, double monotonic) : m_wallMs(wallMs), m_monotonic(monotonic)
{
}

std::int64_t WallClock::MsAt(double monotonic) const
{
    return m_wallMs + std::llround((monotonic - m_monotonic) * 1000);
}

}  // namespace record
