#pragma once
// One status reply of the board, with the moment it tells of on the
// runner's steady clock.

namespace griptest {

struct StatusSample {
    double ms;       // steady-clock milliseconds
    int opening;
    int strain;
    int threshold;
};

// The board's stored opening limits, read before a run.
struct OpeningLimits {
    int max;
    int min;
};

}  // namespace griptest
