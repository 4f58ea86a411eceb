#pragma once
// What a command that talks to the board works with: the checked request,
// the open line, the replies coming off it, and the output.

#include "ctl/CtlRequest.h"
#include "ctl/Record.h"
#include "ctl/ReplyReader.h"
#include "ctl/SerialLine.h"

#include <cstdint>
#include <vector>

namespace ctl {

struct Session {
    const CtlRequest& request;
    SerialLine& line;
    ReplyReader& replies;
    RecordWriter& out;

    // Builds the command frame for the request's board and puts it on the
    // line: `values` one for each of the command's payload fields. Returns
    // the frame sent.
    std::vector<std::uint8_t> SendCommand(std::uint8_t code, const std::vector<int>& values);
    // The deadline of a reply to a request sent now.
    SteadyClock::time_point ReplyDeadline() const;
};

// One status request and its reply; throws Failure(kExitNoReply) when none
// comes in time.
Reply RequestStatus(Session& session);
// One read of the opening limits; throws Failure(kExitNoReply).
protocol::OpeningLimits ReadLimits(Session& session);

// Each returns the exit code; failures on the way are thrown as Failure.
int RunPorts(const CtlRequest& request, RecordWriter& out);
int RunStatus(Session& session);
int RunMotion(Session& session);  // release, grab, save, estop, zero
int RunGrabWait(Session& session);
int RunSetOpening(Session& session);
int RunReadOpening(Session& session);
int RunSend(Session& session);
int RunMonitor(Session& session);

}  // namespace ctl
