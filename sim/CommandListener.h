#pragma once
// Listens on the line for command frames addressed to the simulated boards
// or to all boards (255), with the same byte machine the console uses for
// its replies: one machine for each address listened for.

#include "protocol/FrameAssembler.h"

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

struct CommandFrame {
    int address;
    std::uint8_t code;
    int len;                   // the frame's LEN: code and payload bytes
    std::vector<int> payload;  // 16-bit values as sent, 0..65535
};

class CommandListener {
public:
    explicit CommandListener(const std::vector<int>& boards);

    // Takes one byte from the line; returns the command it completes. Frames
    // with a wrong checksum are ignored.
    std::optional<CommandFrame> Feed(std::uint8_t b);

private:
    std::vector<std::pair<int, protocol::FrameAssembler>> m_machines;
};
