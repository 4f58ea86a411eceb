/*
 * Remote lines here are RemoteLink objects over the MQTT broker.
 */
#include "portlink/RemoteLinks.h"

#include "portlink/RemoteLink.h"

namespace gripper {

std::unique_ptr<Link> MakeRemoteLink()
{
    return std::make_unique<RemoteLink>();
}

}  // namespace gripper
