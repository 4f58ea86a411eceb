// The commands that move or set the gripper and get no reply: release,
// grab, save, estop, zero. Each sends its one frame and is done.

#include "ctl/Failure.h"
#include "protocol/Protocol.h"
#include "ctl/Session.h"

namespace ctl {

int RunMotion(Session& session)
{
    const CtlRequest& request = session.request;
    switch (request.command) {
    case Command::Release:
        session.SendCommand(protocol::CMD_RELEASE, {request.speed});
        break;
    case Command::Grab:
        session.SendCommand(request.hold ? protocol::CMD_GRAB_HOLD : protocol::CMD_GRAB, {request.speed, request.force});
        break;
    case Command::Save:
        session.SendCommand(protocol::CMD_SAVE_PARAMS, {});
        break;
    case Command::EStop:
        session.SendCommand(protocol::CMD_ESTOP, {});
        break;
    case Command::Zero:
        session.SendCommand(protocol::CMD_ZERO_CAL, {});
        break;
    default:
        throw Failure(kExitUsage, QStringLiteral("not a motion command"));
    }
    return kExitDone;
}

}  // namespace ctl
