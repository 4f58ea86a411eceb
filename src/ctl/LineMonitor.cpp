#include "ctl/LineMonitor.h"

#include "protocol/ResponseDecoder.h"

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
    case FrameKind::ImpossibleValue:
        ++impossibleValues;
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
    : m_replies(kResponseHeader, kLongestReplyLen, &BoardCouldSend), m_commands(kCommandHeader, kLongestCommandLen)
{
}

void LineMonitor::TakeNoise(std::size_t count, std::chrono::system_clock::time_point when,
                            std::vector<SeenFrame>& seen)
{
    if (count == 0)
        return;
    seen.push_back({FrameKind::Noise, {m_held.begin(), m_held.begin() + std::ptrdiff_t(count)}, when});
    m_held.erase(m_held.begin(), m_held.begin() + std::ptrdiff_t(count));
}

void LineMonitor::TakeFrame(FrameKind kind, std::size_t start, std::size_t end,
                            std::chrono::system_clock::time_point when, std::vector<SeenFrame>& seen)
{
    TakeNoise(start, when, seen);
    const auto frameEnd = m_held.begin() + std::ptrdiff_t(end - start);
    seen.push_back({kind, {m_held.begin(), frameEnd}, when});
    m_held.erase(m_held.begin(), frameEnd);
}

void LineMonitor::TakeDropped(std::size_t nextStart, std::chrono::system_clock::time_point when,
                              std::vector<SeenFrame>& seen)
{
    if (!m_dropped)
        return;
    const std::size_t start = m_held.size() - m_dropped->fromEnd;
    const std::size_t end = std::clamp(nextStart, start + 1, start + m_dropped->length);
    const FrameKind kind = m_dropped->kind;
    m_dropped.reset();
    TakeFrame(kind, start, end, when, seen);
}

void LineMonitor::OnFrameEnd(FrameAssembler& machine, bool reply, const FrameEnd& end,
                             std::chrono::system_clock::time_point when, std::vector<SeenFrame>& seen)
{
    FrameAssembler& other = reply ? m_commands : m_replies;
    // Where the frame lies among the bytes held, counted from their end.
    std::size_t stopFromEnd = end.behind;
    std::size_t length = machine.frameLength();
    FrameKind kind = FrameKind::Noise;
    switch (end.fate) {
    case FeedResult::FrameGood:
        kind = reply ? FrameKind::Reply : FrameKind::Command;
        break;
    case FeedResult::FrameBad:
        kind = FrameKind::BadChecksum;
        break;
    case FeedResult::ImpossibleValue:
        kind = FrameKind::ImpossibleValue;
        break;
    case FeedResult::Overlong:
        // Its LEN byte is not shown with it: it may begin the next frame.
        ++stopFromEnd;
        length = kOverlongShown;
        kind = FrameKind::Overlong;
        break;
    case FeedResult::Pending:
    case FeedResult::OtherAddress:
    case FeedResult::NotListening:
        return;
    }
    TakeDropped(m_held.size() - std::min(m_held.size(), stopFromEnd + length), when, seen);
    // What was shown before is not shown again.
    length = std::min(length, m_held.size() - stopFromEnd);
    const std::size_t startFromEnd = stopFromEnd + length;
    if (end.fate == FeedResult::FrameGood)
        TakeFrame(kind, m_held.size() - startFromEnd, m_held.size() - stopFromEnd, when, seen);
    else if (length > 0)
        // Shown once it is known where the next frame inside it begins.
        m_dropped = Dropped{kind, startFromEnd, length, &machine};
    if (kind != FrameKind::Overlong)
        // The bytes were this frame's: the other machine's reading of them is void.
        other.Reset();
}

std::vector<SeenFrame> LineMonitor::Feed(const std::uint8_t* bytes, std::size_t count,
                                         std::chrono::system_clock::time_point when)
{
    std::vector<SeenFrame> seen;
    for (std::size_t i = 0; i < count; ++i) {
        m_held.push_back(bytes[i]);
        for (FrameAssembler* machine : {&m_replies, &m_commands}) {
            const bool reply = machine == &m_replies;
            machine->Feed(kAnyAddress, bytes[i],
                          [&](const FrameEnd& end) { OnFrameEnd(*machine, reply, end, when, seen); });
        }
        // A dropped frame ends where a frame in progress inside it begins.
        if (m_dropped)
            TakeDropped(m_held.size() - m_dropped->machine->inProgress(), when, seen);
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
