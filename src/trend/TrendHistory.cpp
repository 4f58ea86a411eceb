#include "trend/TrendHistory.h"

#include <cmath>
#include <cstdlib>

namespace trend {

namespace {

// A column's first, lowest, highest and last value, each only where it adds
// something to the line: a column of one sample is one point.
void AppendColumn(TrendHistory::ChannelPoints& out, const TrendBucket& column)
{
    const double middle = (column.tFirst + column.tLast) / 2;
    for (int c = 0; c < kChannelCount; ++c) {
        QList<QPointF>& points = out[c];
        const bool endsHigh = std::abs(column.last[c] - column.max[c]) <= std::abs(column.last[c] - column.min[c]);
        points.append(QPointF(column.tFirst, column.first[c]));
        for (const int extreme : {endsHigh ? column.min[c] : column.max[c], endsHigh ? column.max[c] : column.min[c]}) {
            if (extreme != points.constLast().y())
                points.append(QPointF(middle, extreme));
        }
        if (points.constLast() != QPointF(column.tLast, column.last[c]))
            points.append(QPointF(column.tLast, column.last[c]));
    }
}

}  // namespace

TrendHistory::TrendHistory()
    : m_fine(kFineBucketSeconds, kFineBuckets, BucketRing::WhenFull::DropOldest),
      m_coarse(kCoarseBucketSeconds, kCoarseBuckets, BucketRing::WhenFull::Coarsen)
{
}

void TrendHistory::Add(const TrendSample& sample)
{
    m_fine.Add(sample);
    m_coarse.Add(sample);
    ++m_revision;
}

void TrendHistory::Clear()
{
    m_fine.Clear();
    m_coarse.Clear();
    ++m_revision;
}

const BucketRing& TrendHistory::RingFor(double start) const
{
    if (!m_fine.HasDropped() || (!m_fine.empty() && m_fine.front().tFirst <= start))
        return m_fine;
    return m_coarse;
}

TrendHistory::ChannelPoints TrendHistory::Plot(double start, double end, int columns) const
{
    ChannelPoints out;
    if (columns <= 0 || !(end > start))
        return out;
    const BucketRing& ring = RingFor(start);
    const double columnWidth = (end - start) / columns;
    long long current = -1;
    TrendBucket column;
    for (std::size_t i = ring.FirstEndingFrom(start); i < ring.size() && ring[i].tFirst <= end; ++i) {
        const long long index = std::max(0LL, static_cast<long long>(std::floor((ring[i].tFirst - start) / columnWidth)));
        if (index == current) {
            column.Merge(ring[i]);
            continue;
        }
        if (current >= 0)
            AppendColumn(out, column);
        column = ring[i];
        current = index;
    }
    if (current >= 0)
        AppendColumn(out, column);
    return out;
}

std::optional<TrendBucket> TrendHistory::Nearest(double t, double tolerance) const
{
    const BucketRing& ring = RingFor(t);
    if (ring.empty())
        return std::nullopt;
    const std::size_t after = ring.FirstEndingFrom(t);
    std::optional<TrendBucket> best;
    double bestDistance = tolerance;
    for (std::size_t i : {after - 1, after}) {  // after - 1 wraps round when after is 0: out of range
        if (i >= ring.size())
            continue;
        const TrendBucket& b = ring[i];
        const double distance = t < b.tFirst ? b.tFirst - t : (t > b.tLast ? t - b.tLast : 0);
        if (distance <= bestDistance) {
            best = b;
            bestDistance = distance;
        }
    }
    return best;
}

std::size_t TrendHistory::CapacityBytes()
{
    return (kFineBuckets + kCoarseBuckets) * sizeof(TrendBucket);
}

std::size_t TrendHistory::HeldBytes() const
{
    return (m_fine.size() + m_coarse.size()) * sizeof(TrendBucket);
}

}  // namespace trend
