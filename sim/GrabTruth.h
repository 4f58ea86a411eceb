#pragma once
// What really happened in one grab, as the simulated board knows it: the
// times are real milliseconds from the command's arrival.

#include <optional>

namespace sim {

struct GrabTruth {
    int board = 0;
    int grab = 0;                        // 1 for the board's first grab
    std::optional<double> gripMs;        // grab command to the strain reaching the threshold
    std::optional<int> openingAtGrip;    // the opening at that moment
    std::optional<double> releaseMs;     // the open command after it to the opening reaching MAX
};

}  // namespace sim
