#pragma once
// Remote lines where this build has them: the Linux build works lines
// through an MQTT broker; the Windows build has no MQTT client library.

#include "link/Link.h"

#include <memory>

namespace gripper {

// A new link for remote lines; none where the build has no remote lines.
std::unique_ptr<Link> MakeRemoteLink();

}  // namespace gripper
