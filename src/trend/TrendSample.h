#pragma once
// One decoded status reply as the trend keeps it, and a span of them reduced
// to what one pixel column of a plot needs: the first, lowest, highest and
// last value of each channel.

#include <array>
#include <cstdint>

namespace trend {

enum TrendChannel : int { kOpening = 0, kStrain = 1, kStrainThreshold = 2, kChannelCount = 3 };

struct TrendSample {
    double t;  // seconds on the trend's monotonic clock
    std::array<int, kChannelCount> values;
};

struct TrendBucket {
    double tFirst = 0;
    double tLast = 0;
    std::array<std::int32_t, kChannelCount> first{};
    std::array<std::int32_t, kChannelCount> min{};
    std::array<std::int32_t, kChannelCount> max{};
    std::array<std::int32_t, kChannelCount> last{};

    static TrendBucket Of(const TrendSample& sample);
    // Takes in what came after this bucket.
    void Merge(const TrendBucket& later);
};

}  // namespace trend
