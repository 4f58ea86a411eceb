// monitor: every frame that arrives, decoded, one line each, until Ctrl+C
// or --count frames; a tally on stderr at the end.

#include "ctl/ExitCode.h"
#include "ctl/LineMonitor.h"
#include "ctl/Session.h"
#include "ctl/StopSignal.h"

#include <cstdio>

namespace ctl {

namespace {

// How long the line may be quiet before the bytes held back count as noise.
constexpr auto kQuietSpell = std::chrono::milliseconds(100);

}  // namespace

int RunMonitor(Session& session)
{
    const CtlRequest& request = session.request;
    LineMonitor monitor;
    long long frames = 0;
    const auto print = [&](const std::vector<SeenFrame>& seen) {
        for (const SeenFrame& frame : seen) {
            if (request.count > 0 && frames >= request.count)
                return;
            session.out.Write(FrameRecord(request.format, frame));
            if (frame.kind != FrameKind::Noise)
                ++frames;
        }
    };

    std::fprintf(stderr, "varnexctl: monitoring the line; Ctrl+C ends\n");
    while (!StopRequested() && (request.count == 0 || frames < request.count)) {
        const QByteArray bytes = session.line.Receive(SteadyClock::now() + kQuietSpell);
        const auto now = std::chrono::system_clock::now();
        if (bytes.isEmpty())
            print(monitor.Flush(now));
        else
            print(monitor.Feed(reinterpret_cast<const std::uint8_t*>(bytes.constData()), std::size_t(bytes.size()), now));
    }
    print(monitor.Finish(std::chrono::system_clock::now()));

    const MonitorCounts& c = monitor.counts();
    std::fprintf(stderr, "varnexctl: seen replies %lld, commands %lld, bad checksums %lld, overlong %lld, "
                 "noise bytes %lld\n",
                 c.replies, c.commands, c.badChecksums, c.overlong, c.noiseBytes);
    return kExitDone;
}

}  // namespace ctl
