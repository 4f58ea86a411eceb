// The commands that move or set the gripper and get no reply: release,
// grab, save, estop, zero. Each sends its one frame and is done. As text
// they print nothing, as a shell command that did its job; as JSON or CSV
// they print the frame sent, as monitor shows a command, so that a script
// reading their output gets a record of what went out.

#include "ctl/Failure.h"
#include "ctl/FrameRecord.h"
#include "protocol/Protocol.h"
#include "ctl/Session.h"

#include <chrono>

namespace ctl {

namespace {

std::vector<std::uint8_t> SendMotion(Session& session)
{
    const CtlRequest& request = session.request;
    switch (request.command) {
    case Command::Release:
        return session.SendCommand(protocol::CMD_RELEASE, {request.speed});
    case Command::Grab:
        return session.SendCommand(request.hold ? protocol::CMD_GRAB_HOLD : protocol::CMD_GRAB,
                                   {request.speed, request.force});
    case Command::Save:
        return session.SendCommand(protocol::CMD_SAVE_PARAMS, {});
    case Command::EStop:
        return session.SendCommand(protocol::CMD_ESTOP, {});
    case Command::Zero:
        return session.SendCommand(protocol::CMD_ZERO_CAL, {});
    default:
        throw Failure(kExitUsage, QStringLiteral("not a motion command"));
    }
}

}  // namespace

int RunMotion(Session& session)
{
    SeenFrame sent{FrameKind::Command, SendMotion(session), std::chrono::system_clock::now()};
    if (session.request.format != OutputFormat::Text)
        session.out.Write(FrameRecord(session.request.format, sent));
    return kExitDone;
}

}  // namespace ctl
