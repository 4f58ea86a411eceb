#include "trend/TrendHistory.h"

#include <cmath>
#include <cstdlib>

namespace trend {

namespace {

// A column's lowest and highest value, at its start and its end: the one
// nearer to where the line stands first, so that the line crosses the
// column's range once and goes on from there (a column is as wide as a pixel:
// which way the line ran inside it cannot be seen, a line drawn up and down
// again costs twice the pixels). The plot's first column starts at its first
// value and its last column ends at its last, so the line begins and ends
// where the data do. A point is added only where it moves the line: a column
// of one sample is one point, and a level stretch, however many columns
// long, one line from its first point to its last.
void AppendColumn(TrendHistory::ChannelPoints& out, const TrendBucket& column, bool plotStarts, bool plotEnds)
{
    for (int c = 0; c < kChannelCount; ++c) {
        QList<QPointF>& points = out[c];
        const auto add = [&points](double t, int value) {
            const QPointF point(t, value);
            const qsizetype n = points.size();
            if (n > 0 && points[n - 1] == point)
                return;
            if (n > 1 && points[n - 1].y() == value && points[n - 2].y() == value)
                points[n - 1] = point;  // the level line goes on
            else
                points.append(point);
        };
        if (plotStarts)
            add(column.tFirst, column.first[c]);
        const double from = points.constLast().y();
        const bool lowFirst = std::abs(from - column.min[c]) <= std::abs(from - column.max[c]);
        add(column.tFirst, lowFirst ? column.min[c] : column.max[c]);
        add(column.tLast, lowFirst ? column.max[c] : column.min[c]);
        if (plotEnds)
            add(column.tLast, column.last[c]);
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
            AppendColumn(out, column, out[0].isEmpty(), false);
        column = ring[i];
        current = index;
    }
    if (current >= 0)
        AppendColumn(out, column, out[0].isEmpty(), true);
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
