#pragma once
// Listens on the line for command frames addressed to the simulated boards
// or to all boards (255), with the same byte machine the console uses for
// its replies: one machine for each address listened for.

#include "protocol/FrameAssembler.h"
#include "protocol/PayloadField.h"

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

namespace sim {

class CommandListener {
public:
    explicit CommandListener(const std::vector<int>& boards);

    // Takes one byte from the line; returns the command it completes, read
    // by the command table. Frames with a wrong checksum are ignored.
    std::optional<protocol::DecodedFrame> Feed(std::uint8_t b);

private:
    std::vector<std::pair<int, protocol::FrameAssembler>> m_machines;
};

}  // namespace sim
