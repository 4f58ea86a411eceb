/*
 * Places each chunk on a running clock by its stamp gap. A stamp 90000 ms behind waits 60000 ms.
 */
#include "sim/CaptureTiming.h"

#include <algorithm>

CaptureTiming::Step CaptureTiming::Next(std::int64_t stampMs)
{
    const std::int64_t gap = m_lastStamp ? stampMs - *m_lastStamp : 0;
    m_lastStamp = stampMs;
    const std::int64_t wait = std::min(gap < 0 ? -gap : gap, kLongestGapMs);
    m_atMs += wait;
    return {m_atMs, wait, gap};
}
