/*
 * Session's helpers for talking to the board: each frame is encoded for the request's board and
 * paced by SerialLine::Send.
 */
#include "ctl/Session.h"

#include "protocol/Commands.h"

namespace ctl {

std::vector<std::uint8_t> Session::SendCommand(std::uint8_t code, const std::vector<int>& values)
{
    std::vector<std::uint8_t> frame = protocol::EncodeCommand(static_cast<std::uint8_t>(request.board), code, values);
    line.Send(frame);
    return frame;
}

SteadyClock::time_point Session::ReplyDeadline() const
{
    // Counted from this call, not from the send.
    return SteadyClock::now() + std::chrono::milliseconds(request.timeoutMs);
}

}  // namespace ctl
