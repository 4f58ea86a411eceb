#pragma once
// Writes to a pipe whose reader has gone.

namespace app {

// From now on such a write fails with EPIPE instead of ending the console.
void IgnoreBrokenPipes();

}  // namespace app
