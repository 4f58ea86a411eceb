// varnex-sim: gripper controller boards on a pseudo-terminal.

#include "BoardModel.h"
#include "CommandListener.h"
#include "Protocol.h"
#include "PtyPort.h"
#include "ReplyWriter.h"
#include "SimOptions.h"

#include <chrono>
#include <csignal>
#include <cstdio>
#include <exception>
#include <string>
#include <vector>

namespace {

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

    struct sigaction stop {};
    stop.sa_handler = OnStopSignal;
    sigaction(SIGINT, &stop, nullptr);
    sigaction(SIGTERM, &stop, nullptr);
    sigaction(SIGHUP, &stop, nullptr);

    try {
        PtyPort port(options.name);
        std::vector<BoardModel> boards;
        for (int address : options.boards)
            boards.emplace_back(address);
        CommandListener listener(options.boards);
        ReplyWriter replies(port, options);

        std::printf("varnex-sim: port %s (%s), boards", options.name.c_str(), port.devicePath().c_str());
        for (int address : options.boards)
            std::printf(" %d", address);
        std::printf("\n");
        std::fflush(stdout);

        auto last = std::chrono::steady_clock::now();
        bool ptyTakesMore = true;
        while (!s_stop) {
            // A flood goes on without pause while the pty takes it, and
            // waits a little when it is full rather than spin.
            const int waitMs = options.flood ? (ptyTakesMore ? 0 : 1) : 5;
            for (std::uint8_t b : port.Read(waitMs)) {
                const auto command = listener.Feed(b);
                if (!command)
                    continue;
                for (BoardModel& board : boards) {
                    if (command->address != board.address() && command->address != protocol::BOARD_ID_BROADCAST)
                        continue;
                    std::string note;
                    const auto reply = board.Apply(command->code, command->payload, &note);
                    if (command->code != protocol::CMD_READ_STATUS)
                        Say(options, note);
                    // Boards on one line never answer a broadcast, so as not
                    // to talk over each other.
                    if (reply && command->address != protocol::BOARD_ID_BROADCAST)
                        replies.Queue(board.address(), *reply);
                }
            }

            const auto now = std::chrono::steady_clock::now();
            const double seconds = std::chrono::duration<double>(now - last).count();
            last = now;
            for (BoardModel& board : boards) {
                if (const auto event = board.Advance(seconds))
                    Say(options, *event);
            }

            ptyTakesMore = replies.Pump();
            while (options.flood && ptyTakesMore) {
                const BoardModel& first = boards.front();
                replies.Queue(first.address(),
                              {protocol::CMD_READ_STATUS, {first.opening(), first.strain(), first.strainThreshold()}});
                ptyTakesMore = replies.Pump();
            }
        }
        std::printf("varnex-sim: stopped, %s removed\n", port.linkPath().c_str());
    } catch (const std::exception& e) {
        std::fprintf(stderr, "varnex-sim: %s\n", e.what());
        return 1;
    }
    return 0;
}
