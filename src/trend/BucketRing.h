#pragma once
// Samples gathered into time buckets of one width, in time order, in a fixed
// number of buckets at most. When full, a ring either forgets its oldest
// bucket or doubles its bucket width, merging neighbours, so that it keeps
// the whole run at a coarser grain. Either way its memory stays bounded
// however long it runs.

#include "trend/TrendSample.h"

#include <cstddef>
#include <deque>

namespace trend {

class BucketRing {
public:
    enum class WhenFull { DropOldest, Coarsen };

    BucketRing(double bucketSeconds, std::size_t capacity, WhenFull whenFull);

    // Samples come in time order.
    void Add(const TrendSample& sample);
    void Clear();

    bool empty() const { return m_buckets.empty(); }
    std::size_t size() const { return m_buckets.size(); }
    const TrendBucket& operator[](std::size_t i) const { return m_buckets[i]; }
    const TrendBucket& front() const { return m_buckets.front(); }
    const TrendBucket& back() const { return m_buckets.back(); }
    double bucketSeconds() const { return m_width; }
    // Whether anything has been forgotten since the last Clear().
    bool HasDropped() const { return m_dropped; }
    // The first bucket that ends at or after `t` (size() when none does).
    std::size_t FirstEndingFrom(double t) const;
    std::size_t capacity() const { return m_capacity; }

private:
    long long KeyOf(double t) const;
    bool TryMerge(const TrendBucket& bucket);
    void Coarsen();

    double m_width;
    const double m_startWidth;
    const std::size_t m_capacity;
    const WhenFull m_whenFull;
    bool m_dropped = false;
    std::deque<TrendBucket> m_buckets;
};

}  // namespace trend
