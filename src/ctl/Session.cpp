#include "ctl/Session.h"

#include "protocol/Commands.h"

namespace ctl {

void Session::SendCommand(std::uint8_t code, const std::vector<int>& values)
{
    line.Send(protocol::EncodeCommand(static_cast<std::uint8_t>(request.board), code, values));
}

SteadyClock::time_point Session::ReplyDeadline() const
{
    return SteadyClock::now() + std::chrono::milliseconds(request.timeoutMs);
}

}  // namespace ctl
