#pragma once
// Sorting the bytes seen on a line into frames: replies and commands of any
// address, frames whose checksum fails, replies carrying a value no board
// sends, frames announcing a length no command or reply has, and the noise
// between them. A dropped frame shows the bytes up to the next frame found
// inside it (a reply cut short on the line, then the next one whole).

#include "protocol/FrameAssembler.h"
#include "ctl/FrameRecord.h"

#include <chrono>
#include <cstdint>
#include <optional>
#include <vector>

namespace ctl {

// A tally of frames by kind, and of noise by the byte.
struct MonitorCounts {
    long long replies = 0;
    long long commands = 0;
    long long badChecksums = 0;
    long long impossibleValues = 0;
    long long overlong = 0;
    long long noiseBytes = 0;

    void Add(const SeenFrame& frame);
};

class LineMonitor {
public:
    LineMonitor();

    // Takes bytes that arrived at `when`; returns what they completed, in
    // line order, noise before the frame it preceded.
    std::vector<SeenFrame> Feed(const std::uint8_t* bytes, std::size_t count,
                                std::chrono::system_clock::time_point when);

    // While no frame is in progress, the bytes held back are noise: returns
    // them (the line went quiet, or the monitor ends).
    std::vector<SeenFrame> Flush(std::chrono::system_clock::time_point when);
    // The monitor ends: whatever is held, a frame cut short included, is noise.
    std::vector<SeenFrame> Finish(std::chrono::system_clock::time_point when);

private:
    // A dropped frame whose bytes its machine is searching again: its
    // first `length` bytes, starting `fromEnd` bytes before the end of
    // those held, up to where the next frame begins.
    struct Dropped {
        FrameKind kind;
        std::size_t fromEnd;
        std::size_t length;
        const protocol::FrameAssembler* machine;  // the one searching its bytes again
    };

    void OnFrameEnd(protocol::FrameAssembler& machine, bool reply, const protocol::FrameEnd& end,
                    std::chrono::system_clock::time_point when, std::vector<SeenFrame>& seen);
    // The dropped frame shows up to `nextStart` (an index into the bytes held).
    void TakeDropped(std::size_t nextStart, std::chrono::system_clock::time_point when,
                     std::vector<SeenFrame>& seen);
    // The held bytes [start, end) are a frame; what came before is noise.
    void TakeFrame(FrameKind kind, std::size_t start, std::size_t end, std::chrono::system_clock::time_point when,
                   std::vector<SeenFrame>& seen);
    void TakeNoise(std::size_t count, std::chrono::system_clock::time_point when, std::vector<SeenFrame>& seen);

    protocol::FrameAssembler m_replies;
    protocol::FrameAssembler m_commands;
    std::vector<std::uint8_t> m_held;  // bytes since the end of the last frame
    std::optional<Dropped> m_dropped;
};

}  // namespace ctl
