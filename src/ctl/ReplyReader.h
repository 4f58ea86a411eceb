#pragma once
// Replies from the board, found and verified by the protocol's byte machine
// as they come off the line.

#include "protocol/FrameAssembler.h"
#include "protocol/ResponseDecoder.h"
#include "ctl/SerialLine.h"

#include <QByteArray>

#include <chrono>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <vector>

namespace ctl {

struct Reply {
    std::uint8_t code = 0;
    protocol::DecodedResponse values;
    std::vector<std::uint8_t> frame;  // as it came, header to checksum
    SteadyClock::time_point arrived;
    std::chrono::system_clock::time_point arrivedWall;
};

class ReplyReader {
public:
    // Frames announcing a LEN above `longestLen` are refused at once, so that
    // a stray header cannot swallow the replies behind it.
    ReplyReader(SerialLine& line, int longestLen);

    // The next reply from board `address` (or protocol::kAnyAddress) whose
    // checksum matches, or none by the deadline.
    std::optional<Reply> Next(int address, SteadyClock::time_point deadline);

    // The next one of those whose code is one of `codes` and whose values
    // decode; others are passed over.
    std::optional<Reply> NextOf(int address, std::initializer_list<std::uint8_t> codes,
                                SteadyClock::time_point deadline);

private:
    SerialLine& m_line;
    protocol::FrameAssembler m_rx;
    QByteArray m_input;     // received, not yet fed
    qsizetype m_fed = 0;    // bytes of m_input already fed
    SteadyClock::time_point m_inputTime;
    std::chrono::system_clock::time_point m_inputWall;
};

}  // namespace ctl
