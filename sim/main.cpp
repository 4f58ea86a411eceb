// varnex-sim: gripper controller boards on a pseudo-terminal, or a traffic
// capture played back on one.

#include "sim/BoardLine.h"
#include "sim/CaptureFile.h"
#include "sim/CaptureTiming.h"
#include "sim/CommandListener.h"
#include "protocol/FrameAssembler.h"
#include "protocol/Protocol.h"
#include "sim/port/PtyPort.h"
#include "sim/port/ReaderWatch.h"
#include "sim/ReplyWriter.h"
#include "sim/SimOptions.h"
#include "sim/StopRequest.h"
#include "sim/TruthFile.h"
#include "VarnexVersion.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <exception>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

using namespace sim;

namespace {

void Say(const SimOptions& options, const std::string& line)
{
    if (!options.quiet) {
        std::printf("%s\n", line.c_str());
        std::fflush(stdout);
    }
}

void WriteTruth(BoardLine& line, TruthFile* truth)
{
    for (const GrabTruth& grab : line.TakeFinishedGrabs()) {
        if (truth)
            truth->Write(grab);
    }
}

void RunBoards(simport::PtyPort& port, ReplyWriter& replies, const SimOptions& options, TruthFile* truth)
{
    BoardLine line(options.boards, options.gripper);
    CommandListener listener(options.boards);
    auto last = std::chrono::steady_clock::now();
    bool ptyTakesMore = true;
    while (!sim::StopRequested()) {
        // A flood goes on without pause while the pty takes it, and waits a
        // little when it is full rather than spin. Otherwise the wait ends
        // as soon as a byte comes, and its reply goes out in this round.
        const int waitMs = options.flood ? (ptyTakesMore ? 0 : 1) : 5;
        const std::vector<std::uint8_t> received = port.Read(waitMs);

        // The jaws move on to this moment before the commands just read act,
        // so that a status reply tells the state at its request and a
        // command starts its motion when it came.
        const auto now = std::chrono::steady_clock::now();
        for (const std::string& note : line.Advance(std::chrono::duration<double>(now - last).count()))
            Say(options, note);
        last = now;

        for (std::uint8_t b : received) {
            const auto command = listener.Feed(b);
            if (!command)
                continue;
            const BoardLine::Outcome outcome = line.Take(*command);
            for (const std::string& note : outcome.notes)
                Say(options, note);
            for (const auto& [address, reply] : outcome.replies)
                replies.Queue(address, reply);
        }
        WriteTruth(line, truth);

        ptyTakesMore = replies.Pump();
        while (options.flood && ptyTakesMore) {
            const BoardModel& first = line.boards().front();
            replies.Queue(first.address(),
                          {protocol::CMD_READ_STATUS, {first.opening(), first.strain(), first.strainThreshold()}});
            ptyTakesMore = replies.Pump();
        }
    }
    line.FinishGrabs();
    WriteTruth(line, truth);
}

// A span of time in words: seconds, or days when it is that long.
std::string Span(std::int64_t ms)
{
    char text[64];
    if (ms >= 86400000)
        std::snprintf(text, sizeof text, "%lld days", static_cast<long long>(ms / 86400000));
    else
        std::snprintf(text, sizeof text, "%.3f s", static_cast<double>(ms) / 1000);
    return text;
}

// Plays the received bytes of a capture to the program that has the port
// open: from the capture's start when that program sends its first command
// frame (by then it knows the board address the replies carry), and from
// the start again after each closing or opening. Each chunk goes out as
// long after the capture's first one as its time says; the file is read as
// it is played. Bytes sent to the port are otherwise dropped. The port
// stays until the simulator is stopped, so that the console is not told its
// device went away.
void RunReplay(simport::PtyPort& port, const SimOptions& options, std::istream& file)
{
    enum class Phase { WaitingForCommand, Playing, Done };
    CaptureReader capture(file);
    simport::ReaderWatch reader(port.devicePath());
    protocol::FrameAssembler commands(protocol::kCommandHeader, protocol::kLongestCommandLen);
    std::optional<ReplyWriter> replies;  // a pass's, dropped with what it holds when the pass ends
    CaptureTiming timing;
    ReplyWriter::Clock::time_point start;
    Phase phase = Phase::WaitingForCommand;
    int passes = 0;  // the first one tells of adjusted times and skipped lines
    std::size_t sent = 0;
    const std::string& path = options.replayFile;
    Say(options, "replay: waiting for a program to open the port and send a command");
    while (!sim::StopRequested()) {
        const std::vector<std::uint8_t> received = port.Read(phase == Phase::Playing ? 1 : 5);
        // A pass ends when its program closes the port or another opens it:
        // nothing it left unread is seen by the next program.
        const simport::ReaderWatch::Events events = reader.Take();
        if (events.opened || events.closed) {
            port.DropUnread();
            replies.reset();
            commands.Reset();
            phase = Phase::WaitingForCommand;
            Say(options, events.opened ? "replay: the port was opened; waiting for a command"
                                       : "replay: the port was closed; waiting for a command");
        }
        for (std::size_t i = 0; phase == Phase::WaitingForCommand && i < received.size(); ++i) {
            bool command = false;
            commands.Feed(protocol::kAnyAddress, received[i], [&](const protocol::FrameEnd& end) {
                command = command || end.fate == protocol::FeedResult::FrameGood;
            });
            if (!command)
                continue;
            ++passes;
            capture.Rewind();
            timing = CaptureTiming();
            replies.emplace(port, options);
            start = ReplyWriter::Clock::now();
            sent = 0;
            phase = Phase::Playing;
            Say(options, "replay: a command came; playing from the start");
        }
        while (phase == Phase::Playing && replies->Pump()) {
            std::optional<CaptureChunk> chunk = capture.Next();
            if (!chunk) {
                phase = Phase::Done;
                Say(options, "replay: finished, " + std::to_string(sent) + " bytes sent; the port stays until stopped");
                if (passes == 1 && capture.skipped() > 0)
                    std::fprintf(stderr, "varnex-sim: %s: skipped %d line%s that %s not capture lines\n", path.c_str(),
                                 capture.skipped(), capture.skipped() == 1 ? "" : "s",
                                 capture.skipped() == 1 ? "is" : "are");
                break;
            }
            const CaptureTiming::Step step = timing.Next(chunk->stampMs);
            if (passes == 1 && step.adjusted())
                std::fprintf(stderr, "varnex-sim: %s line %ld: the time goes %s by %s; played %s after the line before\n",
                             path.c_str(), chunk->line, step.gapMs < 0 ? "back" : "ahead",
                             Span(step.gapMs < 0 ? -step.gapMs : step.gapMs).c_str(), Span(step.waitMs).c_str());
            if (chunk->received) {
                sent += chunk->bytes.size();
                replies->QueueBytes(start + std::chrono::milliseconds(step.atMs), std::move(chunk->bytes));
            }
        }
    }
}

// Opens the capture to replay; false with a message on stderr when it
// cannot be used. Only its start is read: up to its first received chunk.
bool OpenCapture(const std::string& path, std::ifstream* in)
{
    std::error_code error;
    if (std::filesystem::is_directory(path, error)) {
        std::fprintf(stderr, "varnex-sim: %s is a folder, not a traffic capture\n", path.c_str());
        return false;
    }
    in->open(path);
    if (!*in) {
        std::fprintf(stderr, "varnex-sim: cannot read %s: %s\n", path.c_str(), std::strerror(errno));
        return false;
    }
    CaptureReader reader(*in);
    std::optional<CaptureChunk> chunk;
    while ((chunk = reader.Next()) && !chunk->received) {
    }
    if (!chunk) {
        std::fprintf(stderr, "varnex-sim: %s holds no received (RX) bytes to replay\n", path.c_str());
        return false;
    }
    reader.Rewind();
    return true;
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
    if (options.version) {
        std::printf("varnex-sim %s\n", kVarnexVersion);
        return 0;
    }
    std::ifstream capture;
    const bool replay = !options.replayFile.empty();
    if (replay && !OpenCapture(options.replayFile, &capture))
        return 1;

    sim::CatchStopRequests();

    try {
        simport::PtyPort port(options.name);
        std::printf("varnex-sim: port %s (%s), ", options.name.c_str(), port.devicePath().c_str());
        if (replay) {
            std::printf("replaying %s\n", options.replayFile.c_str());
        } else {
            std::printf("boards");
            for (int address : options.boards)
                std::printf(" %d", address);
            std::printf("%s\n", options.gripper.withObject ? "" : ", no object between the jaws");
        }
        std::fflush(stdout);

        if (replay) {
            RunReplay(port, options, capture);
        } else {
            std::optional<TruthFile> truth;
            if (!options.truthFile.empty())
                truth.emplace(options.truthFile);
            ReplyWriter replies(port, options);
            RunBoards(port, replies, options, truth ? &*truth : nullptr);
        }
        std::printf("varnex-sim: stopped, %s removed\n", port.linkPath().c_str());
    } catch (const std::exception& e) {
        std::fprintf(stderr, "varnex-sim: %s\n", e.what());
        return 1;
    }
    return 0;
}
