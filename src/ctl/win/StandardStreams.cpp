// On Windows the port is a handle of the system, never a C runtime file
// number, so a closed standard stream cannot lend its number to the line:
// there is nothing to hold.

#include "ctl/StandardStreams.h"

namespace ctl {

void HoldStandardStreams() {}

}  // namespace ctl
