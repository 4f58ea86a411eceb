// monitor: every frame that arrives, decoded, one line each, until Ctrl+C
// or --count frames; a tally of what was shown on stderr at the end.

#include "ctl/Failure.h"
#include "ctl/LineMonitor.h"
#include "ctl/CommandContext.h"

#include <cstdio>

namespace ctl {

namespace {

// How long the line may be quiet before the bytes held back count as noise.
constexpr auto kQuietSpell = std::chrono::milliseconds(100);

}  // namespace

int RunMonitor(CommandContext& context)
{
    const CtlRequest& request = context.request;
    LineMonitor monitor;
    long long frames = 0;
    // What was shown: a chunk read from the line may hold more frames than
    // --count lets through.
    MonitorCounts shown;
    const auto print = [&](const std::vector<SeenFrame>& seen) {
        for (const SeenFrame& frame : seen) {
            if (request.count > 0 && frames >= request.count)
                return;
            context.out.Write(FrameRecord(request.format, frame));
            shown.Add(frame);
            if (frame.kind != FrameKind::Noise)
                ++frames;
        }
    };

    // At the end (--count, Ctrl+C, SIGTERM) what is held back goes out as noise, and the tally on stderr.
    const auto finish = [&] {
        print(monitor.Finish(std::chrono::system_clock::now()));
        std::fprintf(stderr, "varnexctl: seen replies %lld, commands %lld, bad checksums %lld, impossible values %lld, "
                     "overlong %lld, noise bytes %lld\n",
                     shown.replies, shown.commands, shown.badChecksums, shown.impossibleValues, shown.overlong,
                     shown.noiseBytes);
    };

    // What the line brought since the last look.
    QByteArray bytes;
    const QObject gathering;
    QObject::connect(&context.session.link(), &gripper::Link::BytesReceived, &gathering,
                     [&bytes](const QByteArray& received) { bytes += received; });

    std::fprintf(stderr, "varnexctl: monitoring the line; Ctrl+C ends\n");
    try {
        while (request.count == 0 || frames < request.count) {
            context.wait.Until([&bytes] { return !bytes.isEmpty(); }, SteadyClock::now() + kQuietSpell);
            const auto now = std::chrono::system_clock::now();
            if (bytes.isEmpty())
                print(monitor.Flush(now));
            else
                print(monitor.Feed(reinterpret_cast<const std::uint8_t*>(bytes.constData()),
                                   std::size_t(bytes.size()), now));
            bytes.clear();
        }
    } catch (const Failure& failure) {
        // Ctrl+C is the usual end; the output's reader gone is one too, with nowhere left to print.
        if (failure.isStop() && failure.code() != kExitOutputNotWritten)
            finish();
        throw;
    }
    finish();
    return kExitDone;
}

}  // namespace ctl
