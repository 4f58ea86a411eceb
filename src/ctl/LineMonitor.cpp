#include "ctl/LineMonitor.h"

#include <algorithm>

using namespace protocol;

namespace ctl {

namespace {

// Noise is reported in pieces of at most this many bytes, so that a line
// full of it neither holds memory nor stays silent.
constexpr std::size_t kLongestNoise = 256;
// What a frame that announces too long a length has shown of itself: the
// header and the address. Its LEN byte may begin the next frame.
constexpr std::size_t kOverlongShown = 3;

}  // namespace

void MonitorCounts::Add(const SeenFrame& frame)
{
    switch (frame.kind) {
    case FrameKind::Reply:
        ++replies;
        break;
    case FrameKind::Command:
        ++commands;
        break;
    case FrameKind::BadChecksum:
        ++badChecksums;
        break;
    case FrameKind::Overlong:
        ++overlong;
        break;
    case FrameKind::Noise:
        noiseBytes += static_cast<long long>(frame.bytes.size());
        break;
    }
}

LineMonitor::LineMonitor()
    : m_replies(kResponseHeader, kLongestReplyLen), m_commands(kCommandHeader, kLongestCommandLen)
{
}

void LineMonitor::TakeNoise(std::size_t count, std::chrono::system_clock::time_point when,
                            std::vector<SeenFrame>& seen)
{
    if (count == 0)
        return;
    seen.push_back({FrameKind::Noise, {m_held.begin(), m_held.begin() + count}, when});
    m_held.erase(m_held.begin(), m_held.begin() + count);
}

// The frame is the last `length` bytes held; whatever came before it is noise.
void LineMonitor::TakeFrame(FrameKind kind, std::size_t length, std::chrono::system_clock::time_point when,
                            std::vector<SeenFrame>& seen)
{
    length = std::min(length, m_held.size());
    TakeNoise(m_held.size() - length, when, seen);
    seen.push_back({kind, m_held, when});
    m_held.clear();
}

std::vector<SeenFrame> LineMonitor::Feed(const std::uint8_t* bytes, std::size_t count,
                                         std::chrono::system_clock::time_point when)
{
    std::vector<SeenFrame> seen;
    for (std::size_t i = 0; i < count; ++i) {
        m_held.push_back(bytes[i]);
        for (FrameAssembler* machine : {&m_replies, &m_commands}) {
            FrameAssembler* other = machine == &m_replies ? &m_commands : &m_replies;
            const bool reply = machine == &m_replies;
            switch (machine->Feed(kAnyAddress, bytes[i])) {
            case FeedResult::FrameGood:
                TakeFrame(reply ? FrameKind::Reply : FrameKind::Command, machine->frameLength(), when, seen);
                // The bytes were this frame's: the other machine's reading of them is void.
                other->Reset();
                break;
            case FeedResult::FrameBad:
                TakeFrame(FrameKind::BadChecksum, machine->frameLength(), when, seen);
                other->Reset();
                break;
            case FeedResult::Overlong: {
                const std::uint8_t lenByte = m_held.back();
                m_held.pop_back();
                TakeFrame(FrameKind::Overlong, kOverlongShown, when, seen);
                m_held.push_back(lenByte);
                break;
            }
            case FeedResult::Pending:
            case FeedResult::OtherAddress:
            case FeedResult::NotListening:
                break;
            }
        }
        if (m_held.size() >= kLongestNoise && m_replies.searching() && m_commands.searching())
            TakeNoise(m_held.size(), when, seen);
    }
    return seen;
}

std::vector<SeenFrame> LineMonitor::Flush(std::chrono::system_clock::time_point when)
{
    std::vector<SeenFrame> seen;
    if (m_replies.searching() && m_commands.searching())
        TakeNoise(m_held.size(), when, seen);
    return seen;
}

std::vector<SeenFrame> LineMonitor::Finish(std::chrono::system_clock::time_point when)
{
    std::vector<SeenFrame> seen;
    TakeNoise(m_held.size(), when, seen);
    m_replies.Reset();
    m_commands.Reset();
    return seen;
}

}  // namespace ctl
