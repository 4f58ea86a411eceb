// The commands that move or set the gripper and get no reply: release,
// grab, save, estop, zero. Each sends its one frame and is done. As text
// they print nothing, as a shell command that did its job; as JSON or CSV
// they print the frame sent, as monitor shows a command, so that a script
// reading their output gets a record of what went out.

#include "ctl/Failure.h"
#include "ctl/FrameRecord.h"
#include "protocol/Protocol.h"
#include "ctl/CommandContext.h"

#include <chrono>

namespace ctl {

namespace {

QByteArray SendMotion(CommandContext& context)
{
    const CtlRequest& request = context.request;
    switch (request.command) {
    case Command::Release:
        return context.SendCommand(protocol::CMD_RELEASE, {request.speed});
    case Command::Grab:
        return context.SendCommand(request.hold ? protocol::CMD_GRAB_HOLD : protocol::CMD_GRAB,
                                   {request.speed, request.force});
    case Command::Save:
        return context.SendCommand(protocol::CMD_SAVE_PARAMS, {});
    case Command::EStop:
        return context.SendCommand(protocol::CMD_ESTOP, {});
    case Command::Zero:
        return context.SendCommand(protocol::CMD_ZERO_CAL, {});
    default:
        throw Failure(kExitUsage, QStringLiteral("not a motion command"));
    }
}

}  // namespace

int RunMotion(CommandContext& context)
{
    const QByteArray frame = SendMotion(context);
    SeenFrame sent{FrameKind::Command, {frame.begin(), frame.end()}, std::chrono::system_clock::now()};
    if (context.request.format != OutputFormat::Text)
        context.out.Write(FrameRecord(context.request.format, sent));
    return kExitDone;
}

}  // namespace ctl
