/*
 * Reads bytes from the serial line only when a reply is asked for. It feeds them to a reply stream
 * filtered by board address, and queues the good frames so later calls get them in arrival order.
 */
#include "ctl/ReplyReader.h"

#include <algorithm>

namespace ctl {

ReplyReader::ReplyReader(SerialLine& line, int address, int longestLen) : m_line(line), m_stream(longestLen)
{
    m_stream.SetAddress(address);
}

std::optional<Reply> ReplyReader::Next(SteadyClock::time_point deadline)
{
    while (m_ready.empty()) {
        const QByteArray input = m_line.Receive(deadline);
        // An empty receive is taken as the deadline passing, and no reply is returned.
        if (input.isEmpty())
            return std::nullopt;
        // Every reply decoded from one read gets the same arrival times.
        const auto arrived = SteadyClock::now();
        const auto arrivedWall = std::chrono::system_clock::now();
        for (protocol::ReplyEvent& event :
             m_stream.Feed(reinterpret_cast<const std::uint8_t*>(input.constData()), std::size_t(input.size()))) {
            if (event.fate == protocol::FeedResult::FrameGood)
                m_ready.push_back({std::move(event.reply), arrived, arrivedWall});
        }
    }
    Reply reply = std::move(m_ready.front());
    m_ready.pop_front();
    return reply;
}

std::optional<Reply> ReplyReader::NextOf(std::initializer_list<std::uint8_t> codes, SteadyClock::time_point deadline)
{
    while (auto reply = Next(deadline)) {
        if (std::find(codes.begin(), codes.end(), reply->code) != codes.end()
            && !std::holds_alternative<std::monostate>(reply->values))
            return reply;
    }
    return std::nullopt;
}

}  // namespace ctl
