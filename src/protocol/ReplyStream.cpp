/*
 * Wraps a FrameAssembler set to the response header, the given longest LEN and BoardCouldSend as
 * its value check, and turns each frame end it reports into a ReplyEvent. Both Feed overloads go
 * byte by byte through Take, collecting events in arrival order.
 */
#include "protocol/ReplyStream.h"

namespace protocol {

ReplyStream::ReplyStream(int longestLen) : m_rx(kResponseHeader, longestLen, &BoardCouldSend)
{
}

void ReplyStream::Take(std::uint8_t b, std::vector<ReplyEvent>& events)
{
    // The current address goes with every byte, so a SetAddress call applies from the next byte
    // on.
    m_rx.Feed(m_address, b, [&](const FrameEnd& end) {
        ReplyEvent event{end.fate, {}};
        if (end.fate == FeedResult::FrameGood) {
            const FrameBuffer& frame = m_rx.frame();
            event.reply.address = static_cast<std::uint8_t>(frame[2]);
            event.reply.code = static_cast<std::uint8_t>(frame[4]);
            event.reply.values = DecodeResponse(frame);
            // A good frame is kept whole, header to checksum, by the length the assembler reports.
            event.reply.frame.assign(frame, frame + m_rx.frameLength());
        }
        events.push_back(std::move(event));
    });
}

std::vector<ReplyEvent> ReplyStream::Feed(std::uint8_t b)
{
    std::vector<ReplyEvent> events;
    Take(b, events);
    return events;
}

std::vector<ReplyEvent> ReplyStream::Feed(const std::uint8_t* bytes, std::size_t count)
{
    std::vector<ReplyEvent> events;
    for (std::size_t i = 0; i < count; ++i)
        Take(bytes[i], events);
    return events;
}

}  // namespace protocol
