#pragma once
// Replies from the board, taken from the line by the protocol's reply
// stream as they come.

#include "protocol/ReplyStream.h"
#include "ctl/SerialLine.h"

#include <chrono>
#include <cstdint>
#include <deque>
#include <initializer_list>
#include <optional>

namespace ctl {

struct Reply : protocol::Reply {
    SteadyClock::time_point arrived;
    std::chrono::system_clock::time_point arrivedWall;
};

class ReplyReader {
public:
    // Takes the replies of board `address` (or protocol::kAnyAddress) whose
    // checksum matches; frames announcing a LEN above `longestLen` are
    // refused at once, so that a stray header cannot swallow the replies
    // behind it.
    ReplyReader(SerialLine& line, int address, int longestLen);

    // The next reply, or none by the deadline.
    std::optional<Reply> Next(SteadyClock::time_point deadline);

    // The next one whose code is one of `codes` and whose values decode;
    // others are passed over.
    std::optional<Reply> NextOf(std::initializer_list<std::uint8_t> codes, SteadyClock::time_point deadline);

private:
    SerialLine& m_line;
    protocol::ReplyStream m_stream;
    std::deque<Reply> m_ready;  // received, not yet asked for
};

}  // namespace ctl
