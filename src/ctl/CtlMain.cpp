#include "ctl/CtlMain.h"

#include "ctl/CommandLine.h"
#include "ctl/Failure.h"
#include "ctl/HelpText.h"
#include "ctl/PortChoice.h"
#include "protocol/Protocol.h"
#include "ctl/Session.h"
#include "ctl/StopSignal.h"

#include <cstdio>

namespace ctl {

namespace {

int RunOnLine(const CtlRequest& request, RecordWriter& out)
{
    SerialLine line(ChoosePort(request.port));
    // An emergency stop goes out before anything else touches the line.
    if (request.command != Command::EStop)
        line.DiscardInput();
    // Raw sends are for firmware work, whose replies may be of any length.
    ReplyReader replies(line, request.command == Command::Send ? protocol::kMaxFrameLen : protocol::kLongestReplyLen);
    Session session{request, line, replies, out};
    switch (request.command) {
    case Command::Status:
        return RunStatus(session);
    case Command::Grab:
        return request.wait ? RunGrabWait(session) : RunMotion(session);
    case Command::SetOpening:
        return RunSetOpening(session);
    case Command::ReadOpening:
        return RunReadOpening(session);
    case Command::Send:
        return RunSend(session);
    case Command::Monitor:
        return RunMonitor(session);
    default:
        return RunMotion(session);
    }
}

}  // namespace

int RunCtl(const QStringList& arguments)
{
    try {
        const ParsedCommandLine parsed = ParseCommandLine(arguments);
        if (parsed.kind == ParsedCommandLine::Kind::Help) {
            std::fputs(qPrintable(HelpText()), stdout);
            return kExitDone;
        }
        if (parsed.kind == ParsedCommandLine::Kind::Version) {
            std::fputs(qPrintable(VersionText()), stdout);
            return kExitDone;
        }
        CatchStopSignals();
        RecordWriter out(parsed.request.format, stdout);
        if (parsed.request.command == Command::Ports)
            return RunPorts(parsed.request, out);
        return RunOnLine(parsed.request, out);
    } catch (const Failure& failure) {
        std::fprintf(stderr, "varnexctl: %s\n", qPrintable(failure.message()));
        return failure.code();
    }
}

}  // namespace ctl
