#include "sim/CommandListener.h"

#include "protocol/ResponseDecoder.h"

using namespace protocol;

CommandListener::CommandListener(const std::vector<int>& boards)
{
    for (int address : boards)
        m_machines.emplace_back(address, FrameAssembler{kCommandHeader, kLongestCommandLen});
    m_machines.emplace_back(BOARD_ID_BROADCAST, FrameAssembler{kCommandHeader, kLongestCommandLen});
}

std::optional<CommandFrame> CommandListener::Feed(std::uint8_t b)
{
    std::optional<CommandFrame> command;
    for (auto& [address, machine] : m_machines) {
        if (machine.Feed(address, b) != FeedResult::FrameGood || command)
            continue;
        const FrameBuffer& buf = machine.frame();
        CommandFrame frame{address, static_cast<std::uint8_t>(buf[4]), buf[3], {}};
        for (std::uint32_t at = 5; at + 2 < machine.frameLength(); at += 2)
            frame.payload.push_back(ReadUnsigned16(buf[at], buf[at + 1]));
        command = frame;
    }
    return command;
}
