#pragma once
// Ctrl+C, SIGTERM and a closed terminal ask the simulator to stop: its
// loops end at their next round, and it withdraws its port.

namespace sim {

void CatchStopRequests();

// True once a stop has been asked for.
bool StopRequested();

}  // namespace sim
