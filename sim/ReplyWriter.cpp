#include "sim/ReplyWriter.h"

#include "protocol/Replies.h"

namespace sim {

ReplyWriter::ReplyWriter(simport::PtyPort& port, const SimOptions& options) : m_port(port), m_options(options)
{
}

void ReplyWriter::Queue(int address, const BoardReply& reply)
{
    std::vector<std::uint8_t> frame = protocol::EncodeReply(static_cast<std::uint8_t>(address), reply.code, reply.values);
    ++m_replies;
    if (m_options.badChecksumEvery > 0 && m_replies % m_options.badChecksumEvery == 0)
        frame.back() = static_cast<std::uint8_t>(frame.back() + 1);
    if (m_options.cutEvery > 0 && m_replies % m_options.cutEvery == 0) {
        // Header, address and LEN are sent, the checksum never is.
        std::uniform_int_distribution<std::size_t> keep(protocol::kFrameOverhead - 1, frame.size() - 1);
        frame.resize(keep(m_random));
    }

    std::vector<std::uint8_t> bytes = Noise(address);
    bytes.insert(bytes.end(), frame.begin(), frame.end());
    QueueBytes(Clock::now() + std::chrono::milliseconds(m_options.replyDelayMs), std::move(bytes));
}

// Plain noise never holds 0xEE, so it cannot start a false reply of its own;
// header noise is as likely to be 0xEE, 0x16 or the board's address as any
// other byte, so it often does.
std::vector<std::uint8_t> ReplyWriter::Noise(int address)
{
    std::vector<std::uint8_t> noise;
    std::uniform_int_distribution<int> plain(0, protocol::kResponseHeader.first - 1);
    std::uniform_int_distribution<int> any(0, 0xFF);
    std::uniform_int_distribution<int> pick(0, 3);
    const std::uint8_t likely[] = {protocol::kResponseHeader.first, protocol::kResponseHeader.second,
                                   static_cast<std::uint8_t>(address)};
    for (int i = 0; i < m_options.noiseBytes; ++i) {
        if (!m_options.headerNoise) {
            noise.push_back(static_cast<std::uint8_t>(plain(m_random)));
            continue;
        }
        const int kind = pick(m_random);
        noise.push_back(kind < 3 ? likely[kind] : static_cast<std::uint8_t>(any(m_random)));
    }
    return noise;
}

void ReplyWriter::QueueBytes(Clock::time_point due, std::vector<std::uint8_t> bytes)
{
    m_queue.push_back({due, std::move(bytes)});
}

bool ReplyWriter::Pump()
{
    while (!m_queue.empty()) {
        Pending& next = m_queue.front();
        if (next.due > Clock::now())
            return false;
        const std::size_t offer = m_options.splitWrites ? 1 : next.bytes.size() - next.written;
        const std::size_t taken = m_port.WriteSome(next.bytes.data() + next.written, offer);
        next.written += taken;
        if (taken < offer)
            return false;  // the pty is full for now
        if (next.written < next.bytes.size()) {
            // One byte a write, a little apart, so that they arrive apart.
            next.due = Clock::now() + std::chrono::milliseconds(1);
            continue;
        }
        m_queue.pop_front();
    }
    return true;
}

}  // namespace sim
