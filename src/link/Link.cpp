/*
 * Splits each read into BytesTaken parts around the bytes at which ReplyStream reports a frame
 * ending, then reports each such frame's fate and, for a good one, the decoded reply after calling
 * Answered.
 */
#include "link/Link.h"

namespace gripper {

void Link::TakeReceived(const QByteArray& input, protocol::ReplyStream& replies)
{
    emit BytesReceived(input);
    const QByteArrayView bytes(input);
    qsizetype taken = 0;
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const std::vector<protocol::ReplyEvent> events = replies.Feed(static_cast<std::uint8_t>(bytes[i]));
        if (events.empty())
            continue;
        if (i > taken)
            emit BytesTaken(bytes.sliced(taken, i - taken));
        // The ending byte becomes the first byte of the next part: ten bytes ending a frame at
        // index 6 give [0,6), the frame's signals, then [6,10).
        taken = i;
        for (const protocol::ReplyEvent& event : events)
            ReportFrameEnd(event);
    }
    if (bytes.size() > taken)
        emit BytesTaken(bytes.sliced(taken));
}

void Link::ReportFrameEnd(const protocol::ReplyEvent& event)
{
    emit FrameEnded(event.fate);
    if (event.fate != protocol::FeedResult::FrameGood)
        return;
    // Called before ReplyDecoded, so anything the reply triggers already sees the board as having
    // answered.
    Answered();
    emit ReplyDecoded(event.reply.address, event.reply.code, event.reply.values);
}

}  // namespace gripper
