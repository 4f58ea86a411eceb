/*
 * Makes a bucket from one sample, then folds later buckets in: the bucket keeps its first time and
 * first values, widens min and max, and takes the later end.
 */
#include "trend/TrendSample.h"

#include <algorithm>

namespace trend {

TrendBucket TrendBucket::Of(const TrendSample& sample)
{
    TrendBucket bucket;
    bucket.tFirst = bucket.tLast = sample.t;
    for (int c = 0; c < kChannelCount; ++c)
        bucket.first[c] = bucket.min[c] = bucket.max[c] = bucket.last[c] = sample.values[c];
    return bucket;
}

void TrendBucket::Merge(const TrendBucket& later)
{
    tLast = later.tLast;
    for (int c = 0; c < kChannelCount; ++c) {
        min[c] = std::min(min[c], later.min[c]);
        max[c] = std::max(max[c], later.max[c]);
        last[c] = later.last[c];
    }
}

}  // namespace trend
