#include "protocol/ReplyStream.h"

namespace protocol {

ReplyStream::ReplyStream(int longestLen) : m_rx(kResponseHeader, longestLen)
{
}

std::optional<ReplyEvent> ReplyStream::Feed(std::uint8_t b)
{
    const FeedResult fate = m_rx.Feed(m_address, b);
    if (fate == FeedResult::Pending)
        return std::nullopt;
    ReplyEvent event{fate, {}};
    if (fate == FeedResult::FrameGood) {
        const FrameBuffer& frame = m_rx.frame();
        event.reply.address = static_cast<std::uint8_t>(frame[2]);
        event.reply.code = static_cast<std::uint8_t>(frame[4]);
        event.reply.values = DecodeResponse(frame);
        event.reply.frame.assign(frame, frame + m_rx.frameLength());
    }
    return event;
}

std::vector<ReplyEvent> ReplyStream::Feed(const std::uint8_t* bytes, std::size_t count)
{
    std::vector<ReplyEvent> events;
    for (std::size_t i = 0; i < count; ++i) {
        if (auto event = Feed(bytes[i]))
            events.push_back(std::move(*event));
    }
    return events;
}

}  // namespace protocol
