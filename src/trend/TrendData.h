#pragma once
// What the trend window shows, gathered whether or not the window is open:
// the status history, the latest opening limits, and the line's counts, all
// on one monotonic clock that starts with the console.

#include "trend/LinkCounters.h"
#include "trend/TrendHistory.h"

#include <QElapsedTimer>

#include <optional>

namespace trend {

struct OpeningLimitLines {
    int max;
    int min;
};

class TrendData {
public:
    TrendData() { m_clock.start(); }

    // Seconds since the console started, never going back.
    double Now() const { return m_clock.nsecsElapsed() / 1e9; }

    TrendHistory history;
    LinkCounters counts;
    std::optional<OpeningLimitLines> limits;

    // Starts the plot and the counts afresh; the limit lines stay, as the
    // board still has them.
    void Clear()
    {
        history.Clear();
        counts.Reset();
    }

private:
    QElapsedTimer m_clock;
};

}  // namespace trend
