/*
 * Builds command frames from the command table: the shared frame writer fills the body, and the
 * header and checksum are added around it.
 */
#include "protocol/Commands.h"

#include "protocol/FrameCodec.h"

#include <cassert>

namespace protocol {

std::size_t WriteCommandBody(std::uint8_t* frame, std::uint8_t address, std::uint8_t code, const int* values,
                             std::size_t count)
{
    // The lookup exists only for the assert, which vanishes from builds with NDEBUG.
    [[maybe_unused]] const FrameType* type = FindCommandType(code);
    assert(type && count == std::size_t(type->fieldCount));
    return WriteFrameBody(frame, address, code, values, count);
}

std::vector<std::uint8_t> EncodeCommand(std::uint8_t address, std::uint8_t code, const std::vector<int>& values)
{
    // Each value takes two bytes, and the code one; grab's two values make kFrameOverhead + 5
    // bytes.
    std::vector<std::uint8_t> frame(kFrameOverhead + 1 + 2 * values.size());
    frame[0] = kCommandHeader.first;
    frame[1] = kCommandHeader.second;
    SealFrame(frame.data(), WriteCommandBody(frame.data(), address, code, values.data(), values.size()));
    return frame;
}

}  // namespace protocol
