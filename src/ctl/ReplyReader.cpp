#include "ctl/ReplyReader.h"

#include <algorithm>

using namespace protocol;

namespace ctl {

ReplyReader::ReplyReader(SerialLine& line, int longestLen) : m_line(line), m_rx(kResponseHeader, longestLen)
{
}

std::optional<Reply> ReplyReader::Next(int address, SteadyClock::time_point deadline)
{
    for (;;) {
        while (m_fed < m_input.size()) {
            const auto b = static_cast<std::uint8_t>(m_input[m_fed++]);
            if (m_rx.Feed(address, b) != FeedResult::FrameGood)
                continue;
            Reply reply;
            reply.code = static_cast<std::uint8_t>(m_rx.frame()[4]);
            reply.frame.assign(m_rx.frame(), m_rx.frame() + m_rx.frameLength());
            reply.values = DecodeResponse(m_rx.frame());
            reply.arrived = m_inputTime;
            reply.arrivedWall = m_inputWall;
            return reply;
        }
        m_input = m_line.Receive(deadline);
        m_fed = 0;
        if (m_input.isEmpty())
            return std::nullopt;
        m_inputTime = SteadyClock::now();
        m_inputWall = std::chrono::system_clock::now();
    }
}

std::optional<Reply> ReplyReader::NextOf(int address, std::initializer_list<std::uint8_t> codes,
                                         SteadyClock::time_point deadline)
{
    while (auto reply = Next(address, deadline)) {
        if (std::find(codes.begin(), codes.end(), reply->code) != codes.end()
            && !std::holds_alternative<std::monostate>(reply->values))
            return reply;
    }
    return std::nullopt;
}

}  // namespace ctl
