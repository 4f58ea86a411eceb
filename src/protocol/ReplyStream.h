#pragma once
// Replies out of the bytes received: found and verified by the reply
// assembler, taken only from the board address in use, refused at their LEN
// byte when longer than any reply decoded, dropped when they carry a value
// no board sends, and decoded.

#include "protocol/FrameAssembler.h"
#include "protocol/ResponseDecoder.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace protocol {

struct Reply {
    std::uint8_t address = 0;
    std::uint8_t code = 0;
    DecodedResponse values;           // std::monostate for a code without values, or too short a LEN
    std::vector<std::uint8_t> frame;  // as it came, header to checksum
};

// What became of one frame on the line.
struct ReplyEvent {
    FeedResult fate;  // never FeedResult::Pending
    Reply reply;      // the reply, when fate is FeedResult::FrameGood
};

class ReplyStream {
public:
    // Frames announcing a LEN above `longestLen` are refused at once, so
    // that a stray header cannot swallow the replies behind it.
    explicit ReplyStream(int longestLen = kLongestReplyLen);

    // The address replies must carry from the next byte on: a board's
    // 0..255, kAnyAddress for every board, or anything else for none yet
    // (no command sent), the state a stream starts in.
    void SetAddress(int address) { m_address = address; }

    // Takes one byte; returns what became of each frame it ended, in line
    // order (mostly none or one; a dropped frame's bytes searched again may
    // end more).
    std::vector<ReplyEvent> Feed(std::uint8_t b);
    // Takes bytes in arrival order; returns every frame they ended, in order.
    std::vector<ReplyEvent> Feed(const std::uint8_t* bytes, std::size_t count);

    // Forgets any frame in progress (a new opening of the port).
    void Reset() { m_rx.Reset(); }

private:
    void Take(std::uint8_t b, std::vector<ReplyEvent>& events);

    FrameAssembler m_rx;
    int m_address = -1;
};

}  // namespace protocol
