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
    // Raw sends are for firmware work, whose replies may be of any length
    // and any board's (a firmware that answers with the wrong address is
    // worth seeing).
    const bool raw = request.command == Command::Send;
    ReplyReader replies(line, raw ? protocol::kAnyAddress : request.board,
                        raw ? protocol::kMaxFrameLen : protocol::kLongestReplyLen);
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

// A stop that is no failure: Ctrl+C or SIGTERM ending a watch (status
// --watch, monitor) that has shown something, and a reader that closed the
// pipe after taking at least one line (`| head -1`).
bool EndsNormally(const Failure& failure, const CtlRequest& request, const RecordWriter& out)
{
    if (!failure.isStop() || out.linesWritten() == 0)
        return false;
    const bool watch = (request.command == Command::Status && request.watch) || request.command == Command::Monitor;
    return watch || failure.code() == kExitOutputNotWritten;
}

int Run(const CtlRequest& request)
{
    RecordWriter out(request.format, stdout);
    try {
        if (request.command == Command::Ports)
            return RunPorts(request, out);
        return RunOnLine(request, out);
    } catch (const Failure& failure) {
        if (EndsNormally(failure, request, out))
            return kExitDone;
        throw;
    }
}

}  // namespace

int RunCtl(const QStringList& arguments)
{
    // Before any output, the help's included.
    CatchStopSignals();
    try {
        const ParsedCommandLine parsed = ParseCommandLine(arguments);
        switch (parsed.kind) {
        case ParsedCommandLine::Kind::Help:
            WriteOut(stdout, HelpText().toStdString());
            return kExitDone;
        case ParsedCommandLine::Kind::Version:
            WriteOut(stdout, VersionText().toStdString());
            return kExitDone;
        case ParsedCommandLine::Kind::Run:
            break;
        }
        return Run(parsed.request);
    } catch (const Failure& failure) {
        std::fprintf(stderr, "varnexctl: %s\n", qPrintable(failure.message()));
        return failure.code();
    }
}

}  // namespace ctl
