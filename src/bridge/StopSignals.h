#pragma once
// SIGTERM (systemctl stop) and SIGINT (Ctrl+C) end the bridge through its
// event loop, so that it says offline and leaves the broker properly.

#include <functional>

namespace bridge {

// From now on either signal calls `stop` on the event loop of this thread.
void OnStopSignals(std::function<void()> stop);

}  // namespace bridge
