/*
 * Decodes verified reply frames into the console's value types and checks a reply's values against
 * the ranges boards send them in.
 */
#include "protocol/ResponseDecoder.h"

#include "protocol/Replies.h"

namespace protocol {

DecodedResponse DecodeResponse(const FrameBuffer& frame)
{
    const FrameType* type = FindReplyType(static_cast<std::uint8_t>(frame[4]));
    if (!type || frame[3] < type->Len())
        return std::monostate{};
    // Each value read by its field's kind, straight from the frame.
    const auto value = [&](int i) { return ReadValue16(type->fields[i].kind, frame[5 + 2 * i], frame[6 + 2 * i]); };
    // Only the status reply carries three values; both opening-limit replies decode as
    // OpeningLimits.
    if (type->code == CMD_READ_STATUS)
        return GripperStatus{value(0), value(1), value(2)};
    return OpeningLimits{value(0), value(1)};
}

bool BoardCouldSend(const FrameBuffer& frame)
{
    const DecodedFrame decoded = DecodeReply(frame);
    // An unknown code or a short LEN leaves the values empty, so the frame passes.
    for (std::size_t i = 0; i < decoded.values.size(); ++i) {
        if (!decoded.type->fields[i].range.Contains(decoded.values[i]))
            return false;
    }
    return true;
}

}  // namespace protocol
