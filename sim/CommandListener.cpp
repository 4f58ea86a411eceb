/*
 * Feeds each line byte to one frame machine per listened address, the broadcast one last, and
 * decodes completed good frames.
 */
#include "sim/CommandListener.h"

#include "protocol/Commands.h"

using namespace protocol;

namespace sim {

CommandListener::CommandListener(const std::vector<int>& boards)
{
    for (int address : boards)
        m_machines.emplace_back(address, FrameAssembler{kCommandHeader, kLongestCommandLen});
    m_machines.emplace_back(BOARD_ID_BROADCAST, FrameAssembler{kCommandHeader, kLongestCommandLen});
}

std::optional<DecodedFrame> CommandListener::Feed(std::uint8_t b)
{
    std::optional<DecodedFrame> command;
    for (auto& [address, assembler] : m_machines) {
        FrameAssembler& machine = assembler;
        machine.Feed(address, b, [&](const FrameEnd& end) {
            // If two machines complete a good frame on the same byte, only the first machine's
            // command is returned.
            if (end.fate == FeedResult::FrameGood && !command)
                command = DecodeCommand(machine.frame());
        });
    }
    return command;
}

}  // namespace sim
