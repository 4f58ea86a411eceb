#pragma once
// Puts the boards' replies on the line, with the faults the simulator was
// asked to inject: wrong checksums, replies cut short, byte-by-byte writes,
// noise between frames (header bytes among it, if asked), a delay before
// each reply.

#include "sim/BoardModel.h"
#include "sim/port/PtyPort.h"
#include "sim/SimOptions.h"

#include <chrono>
#include <deque>
#include <random>
#include <vector>

namespace sim {

class ReplyWriter {
public:
    using Clock = std::chrono::steady_clock;

    ReplyWriter(simport::PtyPort& port, const SimOptions& options);

    void Queue(int address, const BoardReply& reply);
    // Bytes as they are, due at `due`, behind everything queued before.
    void QueueBytes(Clock::time_point due, std::vector<std::uint8_t> bytes);
    // Writes what is due; returns true when nothing is left to write.
    bool Pump();

private:
    std::vector<std::uint8_t> Noise(int address);

    struct Pending {
        Clock::time_point due;
        std::vector<std::uint8_t> bytes;
        std::size_t written = 0;
    };

    simport::PtyPort& m_port;
    const SimOptions& m_options;
    std::deque<Pending> m_queue;
    long long m_replies = 0;
    std::mt19937 m_random{20261216};
};

}  // namespace sim
