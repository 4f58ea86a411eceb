#pragma once
// The value axes' bounds for what a plot shows: round steps, a margin so that
// no line runs along the plot's border, and nothing below zero unless a value
// below zero is shown.

#include <QList>
#include <QPointF>

#include <limits>

namespace trend {

// The lowest and highest of some values.
struct ValueRange {
    double low = std::numeric_limits<double>::max();
    double high = std::numeric_limits<double>::lowest();

    void Take(double value);
    void Take(const QList<QPointF>& points);  // their y values
    bool empty() const { return low > high; }
};

struct AxisRange {
    double low;
    double high;
    int tickCount;  // ticks at round steps, both ends included
};

// An axis takes steps of about an eighth of its span, or fewer where the
// plot is too short for that many labels: at most `mostSteps` + 1.
inline constexpr int kUsualSteps = 8;

// The axis for jaw openings; 0 to 1000 (the opening's range) while nothing
// is shown.
AxisRange OpeningAxisRange(ValueRange shown, int mostSteps = kUsualSteps);
// The axis for strain values, from zero up.
AxisRange StrainAxisRange(ValueRange shown, int mostSteps = kUsualSteps);
// The step of 1, 2 or 5 times a power of ten nearest above `rough`.
double NiceStep(double rough);

}  // namespace trend
