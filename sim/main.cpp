// varnex-sim: gripper controller boards on a pseudo-terminal, or a traffic
// capture played back on one.

#include "sim/BoardLine.h"
#include "sim/CaptureFile.h"
#include "sim/CommandListener.h"
#include "protocol/Protocol.h"
#include "sim/PtyPort.h"
#include "sim/ReaderWatch.h"
#include "sim/ReplyWriter.h"
#include "sim/SimOptions.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <exception>
#include <fstream>
#include <string>
#include <vector>

namespace {

// Time a console is given, after it opens the port, to set up its line
// before a replay begins.
constexpr std::chrono::milliseconds kReaderSettle{250};

volatile std::sig_atomic_t s_stop = 0;

void OnStopSignal(int)
{
    s_stop = 1;
}

void Say(const SimOptions& options, const std::string& line)
{
    if (!options.quiet) {
        std::printf("%s\n", line.c_str());
        std::fflush(stdout);
    }
}

void RunBoards(PtyPort& port, ReplyWriter& replies, const SimOptions& options)
{
    BoardLine line(options.boards, options.withObject);
    CommandListener listener(options.boards);
    auto last = std::chrono::steady_clock::now();
    bool ptyTakesMore = true;
    while (!s_stop) {
        // A flood goes on without pause while the pty takes it, and waits a
        // little when it is full rather than spin. Otherwise the wait ends
        // as soon as a byte comes, and its reply goes out in this round.
        const int waitMs = options.flood ? (ptyTakesMore ? 0 : 1) : 5;
        for (std::uint8_t b : port.Read(waitMs)) {
            const auto command = listener.Feed(b);
            if (!command)
                continue;
            const BoardLine::Outcome outcome = line.Take(*command);
            for (const std::string& note : outcome.notes)
                Say(options, note);
            for (const auto& [address, reply] : outcome.replies)
                replies.Queue(address, reply);
        }

        const auto now = std::chrono::steady_clock::now();
        for (const std::string& note : line.Advance(std::chrono::duration<double>(now - last).count()))
            Say(options, note);
        last = now;

        ptyTakesMore = replies.Pump();
        while (options.flood && ptyTakesMore) {
            const BoardModel& first = line.boards().front();
            replies.Queue(first.address(),
                          {protocol::CMD_READ_STATUS, {first.opening(), first.strain(), first.strainThreshold()}});
            ptyTakesMore = replies.Pump();
        }
    }
}

// Plays the received bytes of a capture once a program has opened the port,
// each chunk as long after the first as in the capture. Bytes sent to the
// port meanwhile are read and dropped. The port stays until the simulator is
// stopped, so that the console is not told its device went away.
void RunReplay(PtyPort& port, ReplyWriter& replies, const SimOptions& options,
               const std::vector<CaptureChunk>& chunks)
{
    ReaderWatch reader(port.devicePath());
    std::size_t total = 0;
    for (const CaptureChunk& chunk : chunks)
        total += chunk.received ? chunk.bytes.size() : 0;
    Say(options, "replay: waiting for a program to open the port");
    bool started = false;
    bool finished = false;
    while (!s_stop) {
        port.Read(started ? 1 : 5);
        if (!started && reader.Opened()) {
            started = true;
            const auto start = ReplyWriter::Clock::now() + kReaderSettle;
            for (const CaptureChunk& chunk : chunks) {
                if (chunk.received)
                    replies.QueueBytes(start + std::chrono::milliseconds(chunk.atMs), chunk.bytes);
            }
            Say(options, "replay: the port was opened; playing " + std::to_string(total) + " bytes");
        }
        if (started && !finished && replies.Pump()) {
            finished = true;
            Say(options, "replay: finished, " + std::to_string(total) + " bytes sent; the port stays until stopped");
        }
    }
}

// The capture to replay; false with a message on stderr when it cannot be
// used.
bool LoadCapture(const std::string& path, std::vector<CaptureChunk>* chunks)
{
    std::ifstream in(path);
    if (!in) {
        std::fprintf(stderr, "varnex-sim: cannot read %s: %s\n", path.c_str(), std::strerror(errno));
        return false;
    }
    int skipped = 0;
    *chunks = ReadCapture(in, &skipped);
    if (skipped > 0)
        std::fprintf(stderr, "varnex-sim: %s: skipped %d line%s that %s not capture lines\n", path.c_str(), skipped,
                     skipped == 1 ? "" : "s", skipped == 1 ? "is" : "are");
    for (const CaptureChunk& chunk : *chunks) {
        if (chunk.received)
            return true;
    }
    std::fprintf(stderr, "varnex-sim: %s holds no received (RX) bytes to replay\n", path.c_str());
    return false;
}

}  // namespace

int main(int argc, char** argv)
{
    SimOptions options;
    std::string error;
    bool help = false;
    if (!ParseSimOptions(argc, argv, &options, &error, &help)) {
        std::fprintf(stderr, "varnex-sim: %s\n%s", error.c_str(), SimUsage());
        return 2;
    }
    if (help) {
        std::printf("%s", SimUsage());
        return 0;
    }
    std::vector<CaptureChunk> capture;
    const bool replay = !options.replayFile.empty();
    if (replay && !LoadCapture(options.replayFile, &capture))
        return 1;

    struct sigaction stop {};
    stop.sa_handler = OnStopSignal;
    sigaction(SIGINT, &stop, nullptr);
    sigaction(SIGTERM, &stop, nullptr);
    sigaction(SIGHUP, &stop, nullptr);

    try {
        PtyPort port(options.name);
        ReplyWriter replies(port, options);
        std::printf("varnex-sim: port %s (%s), ", options.name.c_str(), port.devicePath().c_str());
        if (replay) {
            std::printf("replaying %s\n", options.replayFile.c_str());
        } else {
            std::printf("boards");
            for (int address : options.boards)
                std::printf(" %d", address);
            std::printf("%s\n", options.withObject ? "" : ", no object between the jaws");
        }
        std::fflush(stdout);

        if (replay)
            RunReplay(port, replies, options, capture);
        else
            RunBoards(port, replies, options);
        std::printf("varnex-sim: stopped, %s removed\n", port.linkPath().c_str());
    } catch (const std::exception& e) {
        std::fprintf(stderr, "varnex-sim: %s\n", e.what());
        return 1;
    }
    return 0;
}
