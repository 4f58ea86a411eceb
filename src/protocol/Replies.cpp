/*
 * Encodes a board reply with the response header, checking in debug builds that the reply table
 * knows the code and its value count.
 */
#include "protocol/Replies.h"

#include "protocol/FrameCodec.h"

#include <cassert>

namespace protocol {

std::vector<std::uint8_t> EncodeReply(std::uint8_t address, std::uint8_t code, const std::vector<int>& values)
{
    [[maybe_unused]] const FrameType* type = FindReplyType(code);
    assert(type && values.size() == std::size_t(type->fieldCount));
    return EncodeFrame(kResponseHeader, address, code, values);
}

}  // namespace protocol
