#pragma once
// Ctrl+C (and SIGTERM) end a running watch or monitor cleanly: the line in
// progress is finished and the command returns as done.

namespace ctl {

void CatchStopSignals();
bool StopRequested();

}  // namespace ctl
