#include "protocol/Commands.h"

#include "protocol/FrameCodec.h"

#include <cassert>

namespace protocol {

std::size_t WriteCommandBody(std::uint8_t* frame, std::uint8_t address, std::uint8_t code,
                             std::initializer_list<int> values)
{
    [[maybe_unused]] const FrameType* type = FindCommandType(code);
    assert(type && values.size() == std::size_t(type->fieldCount));
    return WriteFrameBody(frame, address, code, values);
}

std::vector<std::uint8_t> EncodeCommand(std::uint8_t address, std::uint8_t code, std::initializer_list<int> values)
{
    std::vector<std::uint8_t> frame(kFrameOverhead + 1 + 2 * values.size());
    frame[0] = kCommandHeader.first;
    frame[1] = kCommandHeader.second;
    SealFrame(frame.data(), WriteCommandBody(frame.data(), address, code, values));
    return frame;
}

}  // namespace protocol
