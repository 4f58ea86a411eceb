#pragma once
// What a command that talks to the board works with: the checked request,
// the session on the open link, the waits, the replies coming off the line,
// and the output.

#include "ctl/CtlRequest.h"
#include "ctl/LineWait.h"
#include "ctl/Record.h"
#include "ctl/ReplyQueue.h"
#include "session/Session.h"

#include <QByteArray>

#include <cstdint>
#include <vector>

namespace ctl {

struct CommandContext {
    // How long a frame may take to leave the program (a remote line's
    // broker to take it) before it counts as refused.
    static constexpr int kSentWaitMs = 2000;

    const CtlRequest& request;
    gripper::Session& session;
    LineWait& wait;
    ReplyQueue& replies;
    RecordWriter& out;

    // Builds the command frame for the request's board from the protocol's
    // table and sends it: `values` one for each of the command's payload
    // fields, and waits until it has left the program. Returns the frame.
    // Throws Failure(kExitPortLost) when the line refuses it.
    QByteArray SendCommand(std::uint8_t code, const std::vector<int>& values);
    // Sends a frame as it is (a raw send for firmware work); throws as
    // SendCommand.
    void SendFrame(const QByteArray& frame);
    // The deadline of a reply to a request sent now.
    SteadyClock::time_point ReplyDeadline() const;
};

// One status request and its reply; throws Failure(kExitNoReply) when none
// comes in time.
Reply RequestStatus(CommandContext& context);
// One read of the opening limits; throws Failure(kExitNoReply).
protocol::OpeningLimits ReadLimits(CommandContext& context);

// Each returns the exit code; failures on the way are thrown as Failure.
int RunPorts(const CtlRequest& request, RecordWriter& out);
int RunStatus(CommandContext& context);
int RunMotion(CommandContext& context);  // release, grab, save, estop, zero
int RunGrabWait(CommandContext& context);
int RunSetOpening(CommandContext& context);
int RunReadOpening(CommandContext& context);
int RunSend(CommandContext& context);
int RunMonitor(CommandContext& context);
// The grip test keeps no replies of its own: its run reads them from the
// session.
int RunTest(const CtlRequest& request, gripper::Session& session, LineWait& wait, RecordWriter& out);

}  // namespace ctl
