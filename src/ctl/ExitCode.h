#pragma once
// What varnexctl's exit status tells a calling script.

namespace ctl {

enum ExitCode : int {
    kExitDone = 0,
    kExitPortNotOpened = 1,  // missing, busy, no permission, not a port
    kExitUsage = 2,          // bad command line or a value out of range; nothing sent
    kExitNoReply = 3,        // no valid reply in time
    kExitNotHeld = 4,        // grab --wait ended without a hold
    kExitPortLost = 5,       // the port went away during the command
    kExitOutputNotWritten = 6,  // stdout refused a line (disk full, closed pipe, ...)
    kExitTestFailed = 7,     // test ran its cycles and the gripper failed them
    kExitInterrupted = 130,  // Ctrl+C (128 + SIGINT), as the shell reports it
    kExitTerminated = 143,   // SIGTERM (128 + SIGTERM)
};

}  // namespace ctl
