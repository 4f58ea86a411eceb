#include "trend/TrendAxisRange.h"

#include <algorithm>
#include <cmath>

namespace trend {

void ValueRange::Take(double value)
{
    low = std::min(low, value);
    high = std::max(high, value);
}

void ValueRange::Take(const QList<QPointF>& points)
{
    for (const QPointF& p : points)
        Take(p.y());
}

double NiceStep(double rough)
{
    const double power = std::pow(10.0, std::floor(std::log10(rough)));
    for (const double factor : {1.0, 2.0, 5.0}) {
        if (factor * power >= rough)
            return factor * power;
    }
    return 10 * power;
}

namespace {

// The values with a margin of a twentieth of their spread (at least 10) on
// each side, not reaching below zero when no value does, widened to whole
// steps of about a `steps`th.
AxisRange Around(const ValueRange& values, int steps)
{
    const double margin = std::max(10.0, (values.high - values.low) * 0.05);
    double low = values.low - margin;
    if (values.low >= 0)
        low = std::max(0.0, low);
    double high = values.high + margin;
    const double step = NiceStep((high - low) / steps);
    low = std::floor(low / step) * step;
    high = std::ceil(high / step) * step;
    return {low, high, static_cast<int>(std::lround((high - low) / step)) + 1};
}

}  // namespace

AxisRange OpeningAxisRange(ValueRange shown, int mostSteps)
{
    if (shown.empty()) {
        shown.Take(0);
        shown.Take(1000);
    }
    return Around(shown, mostSteps);
}

AxisRange StrainAxisRange(ValueRange shown, int mostSteps)
{
    shown.Take(0);
    shown.Take(100);
    return Around(shown, mostSteps);
}

}  // namespace trend
