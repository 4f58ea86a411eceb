#pragma once
// The status replies the trend has seen, kept at two grains in bounded
// memory: the newest minutes in 10 ms buckets, and the whole run in a ring
// that grows coarser as it fills. A plot asks for a time span reduced to its
// pixel columns and gets at most two points a column and channel (and one
// more at either end), however many replies fell into it; a level stretch
// gets two in all.

#include "trend/BucketRing.h"
#include "trend/TrendSample.h"

#include <QList>
#include <QPointF>

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>

namespace trend {

class TrendHistory {
public:
    // 10 minutes of replies arriving faster than one per bucket.
    static constexpr double kFineBucketSeconds = 0.01;
    static constexpr std::size_t kFineBuckets = 60000;
    static constexpr double kCoarseBucketSeconds = 0.1;
    static constexpr std::size_t kCoarseBuckets = 8192;

    using ChannelPoints = std::array<QList<QPointF>, kChannelCount>;

    TrendHistory();

    // Samples come in time order.
    void Add(const TrendSample& sample);
    void Clear();

    bool empty() const { return m_coarse.empty(); }
    double FirstTime() const { return m_coarse.front().tFirst; }
    double LastTime() const { return m_coarse.back().tLast; }
    // Changes whenever a sample is added or the history is cleared.
    std::uint64_t revision() const { return m_revision; }

    // The samples from `start` to `end` reduced to `columns` columns: in each
    // column the lowest and the highest value, from the column's first
    // sample to its last, the one nearer to the line's last point first; the
    // line starts at the first sample's value and ends at the last's.
    ChannelPoints Plot(double start, double end, int columns) const;
    // The bucket nearest to `t`, at the finest grain still held there, if
    // one lies within `tolerance` seconds.
    std::optional<TrendBucket> Nearest(double t, double tolerance) const;
    // The most this history ever holds, in bytes.
    static std::size_t CapacityBytes();
    // What it holds now, in bytes of buckets.
    std::size_t HeldBytes() const;

private:
    const BucketRing& RingFor(double start) const;

    BucketRing m_fine;
    BucketRing m_coarse;
    std::uint64_t m_revision = 0;
};

}  // namespace trend
