#pragma once
// Sorting the bytes seen on a line into frames: replies and commands of any
// address, frames whose checksum fails, frames announcing a length no
// command or reply has, and the noise between them.

#include "protocol/FrameAssembler.h"
#include "ctl/FrameRecord.h"

#include <chrono>
#include <cstdint>
#include <vector>

namespace ctl {

// A tally of frames by kind, and of noise by the byte.
struct MonitorCounts {
    long long replies = 0;
    long long commands = 0;
    long long badChecksums = 0;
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
    void TakeFrame(FrameKind kind, std::size_t length, std::chrono::system_clock::time_point when,
                   std::vector<SeenFrame>& seen);
    void TakeNoise(std::size_t count, std::chrono::system_clock::time_point when, std::vector<SeenFrame>& seen);

    protocol::FrameAssembler m_replies;
    protocol::FrameAssembler m_commands;
    std::vector<std::uint8_t> m_held;  // bytes since the end of the last frame
};

}  // namespace ctl
