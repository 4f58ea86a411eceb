#include "ctl/CtlMain.h"

#include "ctl/CommandLine.h"
#include "ctl/Failure.h"
#include "ctl/HelpText.h"
#include "ctl/PortChoice.h"
#include "ctl/CommandContext.h"
#include "ctl/PortProblemWords.h"
#include "ctl/StopSignal.h"
#include "portlink/PortLink.h"
#include "protocol/Protocol.h"

#include <cstdio>
#include <memory>

namespace ctl {

namespace {

int RunOnLine(const CtlRequest& request, RecordWriter& out)
{
    const QString device = ChoosePort(request.port);
    gripper::PortLink link;
    gripper::Session session(link);
    LineWait wait(link);
    try {
        // The opening drops whatever arrived before it: an emergency stop
        // goes out before anything else touches the line.
        session.Open(serial::PortEntry{device, device});
    } catch (const serial::CommError& error) {
        if (error.problem())
            throw Failure(kExitPortNotOpened, PortProblemWords(*error.problem()));
        throw Failure(kExitPortNotOpened,
                      QStringLiteral("%1: the line settings were refused: %2").arg(device, error.description()));
    }
    if (request.command == Command::Test)
        return RunTest(request, session, wait, out);
    // Raw sends are for firmware work, whose replies may be of any length
    // and any board's (a firmware that answers with the wrong address is
    // worth seeing).
    const std::unique_ptr<ReplyQueue> replies = request.command == Command::Send
                                                    ? std::make_unique<ReplyQueue>(link, wait, protocol::kMaxFrameLen)
                                                    : std::make_unique<ReplyQueue>(session, wait);
    CommandContext context{request, session, wait, *replies, out};
    switch (request.command) {
    case Command::Status:
        return RunStatus(context);
    case Command::Grab:
        return request.wait ? RunGrabWait(context) : RunMotion(context);
    case Command::SetOpening:
        return RunSetOpening(context);
    case Command::ReadOpening:
        return RunReadOpening(context);
    case Command::Send:
        return RunSend(context);
    case Command::Monitor:
        return RunMonitor(context);
    default:
        return RunMotion(context);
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
