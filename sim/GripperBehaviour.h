#pragma once
// How a simulated gripper behaves from one grab to the next: where its jaws
// meet the part, the scatter and the wear from cycle to cycle, the faults it
// plays, and how much faster than real time it moves. The defaults are a
// steady gripper holding a part at opening 300 in real time.

#include <cstdint>

namespace sim {

struct GripperBehaviour {
    bool withObject = true;      // a part sits between the jaws
    double objectAt = 300;       // the opening at which the jaws meet the part
    double jitter = 0;           // each grab meets the part up to this many counts either side
    std::uint64_t seed = 1;      // the scatter's seed: the same seed plays the same run
    int missEvery = 0;           // the Nth, 2Nth, ... grab finds no part (0: never)
    int slipAfterMs = 0;         // the held part slips after this long (0: never)
    double drift = 0;            // the opening at which the part is met moves by this much a grab
    double timeScale = 1;        // the board's motions run this many times faster than real time
};

}  // namespace sim
