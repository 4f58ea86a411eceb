/*
 * Keeps buckets in a deque keyed by floor(time / width): a sample joins the last bucket when its
 * key matches, or else is appended, and a full ring either pops its front or coarsens. Coarsening
 * doubles the width and merges in place the neighbours that now share a key.
 */
#include "trend/BucketRing.h"

#include <algorithm>
#include <cmath>

namespace trend {

BucketRing::BucketRing(double bucketSeconds, std::size_t capacity, WhenFull whenFull)
    : m_width(bucketSeconds), m_startWidth(bucketSeconds), m_capacity(capacity), m_whenFull(whenFull)
{
}

long long BucketRing::KeyOf(double t) const
{
    return static_cast<long long>(std::floor(t / m_width));
}

bool BucketRing::TryMerge(const TrendBucket& bucket)
{
    // Only the last bucket is tried, since samples come in time order; with a 2 s width, tFirst
    // 4.1 and 5.9 both give key 2.
    if (m_buckets.empty() || KeyOf(m_buckets.back().tFirst) != KeyOf(bucket.tFirst))
        return false;
    m_buckets.back().Merge(bucket);
    return true;
}

void BucketRing::Add(const TrendSample& sample)
{
    const TrendBucket bucket = TrendBucket::Of(sample);
    if (TryMerge(bucket))
        return;
    if (m_buckets.size() == m_capacity) {
        if (m_whenFull == WhenFull::DropOldest) {
            m_buckets.pop_front();
            m_dropped = true;
        } else {
            Coarsen();
            // The new sample may fall into the widened last bucket, and then nothing is appended.
            if (TryMerge(bucket))
                return;
        }
    }
    m_buckets.push_back(bucket);
}

// Doubles the width until at most half the buckets are in use, so that the
// next halving is far off.
void BucketRing::Coarsen()
{
    // Example: capacity 8 holding 8 buckets loops until at most 4 remain.
    while (m_buckets.size() > m_capacity / 2) {
        m_width *= 2;
        std::size_t kept = 0;
        for (std::size_t i = 1; i < m_buckets.size(); ++i) {
            if (KeyOf(m_buckets[i].tFirst) == KeyOf(m_buckets[kept].tFirst))
                m_buckets[kept].Merge(m_buckets[i]);
            else
                m_buckets[++kept] = m_buckets[i];
        }
        m_buckets.resize(kept + 1);
    }
    m_buckets.shrink_to_fit();
}

void BucketRing::Clear()
{
    m_buckets.clear();
    m_buckets.shrink_to_fit();
    m_width = m_startWidth;
    m_dropped = false;
}

std::size_t BucketRing::FirstEndingFrom(double t) const
{
    const auto it = std::lower_bound(m_buckets.begin(), m_buckets.end(), t,
                                     [](const TrendBucket& b, double value) { return b.tLast < value; });
    return static_cast<std::size_t>(it - m_buckets.begin());
}

}  // namespace trend
