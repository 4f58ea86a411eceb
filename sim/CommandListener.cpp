#include "CommandListener.h"

#include "ResponseDecoder.h"

using namespace protocol;

CommandListener::CommandListener(const std::vector<int>& boards)
{
    for (int address : boards)
        m_machines.emplace_back(address, FrameAssemblyStorage{});
    m_machines.emplace_back(BOARD_ID_BROADCAST, FrameAssemblyStorage{});
}

std::optional<CommandFrame> CommandListener::Feed(std::uint8_t b)
{
    std::optional<CommandFrame> command;
    for (auto& [address, machine] : m_machines) {
        if (FeedFrameByte(kCommandHeader, machine.view(), address, b) != FeedResult::FrameGood || command)
            continue;
        CommandFrame frame{address, static_cast<std::uint8_t>(machine.buf[4]), {}};
        for (std::uint32_t at = 5; at + 2 < machine.len; at += 2)
            frame.payload.push_back(ReadUnsigned16(machine.buf[at], machine.buf[at + 1]));
        command = frame;
    }
    return command;
}
