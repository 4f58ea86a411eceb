/*
 * Collects replies, delivered by Qt signals during LineWait's event loop turns, into a queue. They
 * come either from the session's decoded replies or from a reply stream fed every byte the link
 * receives, and are handed out in order to commands that wait with a deadline.
 */
#include "ctl/ReplyQueue.h"

#include <algorithm>

namespace ctl {

ReplyQueue::ReplyQueue(gripper::Session& session, LineWait& wait) : m_wait(wait)
{
    connect(&session, &gripper::Session::ReplyDecoded, this,
            [this](int address, int code, const protocol::DecodedResponse& values) {
                Add({static_cast<std::uint8_t>(address), static_cast<std::uint8_t>(code), values, {}});
            });
}

ReplyQueue::ReplyQueue(gripper::Link& link, LineWait& wait, int longestLen) : m_wait(wait), m_anyBoard(longestLen)
{
    m_anyBoard.SetAddress(protocol::kAnyAddress);
    connect(&link, &gripper::Link::BytesReceived, this, [this](const QByteArray& bytes) {
        for (protocol::ReplyEvent& event :
             m_anyBoard.Feed(reinterpret_cast<const std::uint8_t*>(bytes.constData()), std::size_t(bytes.size()))) {
            if (event.fate == protocol::FeedResult::FrameGood)
                Add(std::move(event.reply));
        }
    });
}

void ReplyQueue::Add(protocol::Reply reply)
{
    // The arrival times are those of the event loop turn that delivered the reply.
    m_ready.push_back({std::move(reply), SteadyClock::now(), std::chrono::system_clock::now()});
}

std::optional<Reply> ReplyQueue::Next(SteadyClock::time_point deadline)
{
    // done is asked before the loop runs, so a reply already queued returns at once.
    if (!m_wait.Until([this] { return !m_ready.empty(); }, deadline))
        return std::nullopt;
    Reply reply = std::move(m_ready.front());
    m_ready.pop_front();
    return reply;
}

std::optional<Reply> ReplyQueue::NextOf(std::initializer_list<std::uint8_t> codes, SteadyClock::time_point deadline)
{
    // Replies with other codes or undecoded values are consumed and dropped, and every pass shares
    // the one deadline.
    while (auto reply = Next(deadline)) {
        if (std::find(codes.begin(), codes.end(), reply->code) != codes.end()
            && !std::holds_alternative<std::monostate>(reply->values))
            return reply;
    }
    return std::nullopt;
}

}  // namespace ctl
