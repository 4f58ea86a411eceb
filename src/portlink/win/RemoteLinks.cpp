#include "portlink/RemoteLinks.h"

namespace gripper {

std::unique_ptr<Link> MakeRemoteLink()
{
    // This build has no remote lines, so callers get a null link.
    return nullptr;
}

}  // namespace gripper
