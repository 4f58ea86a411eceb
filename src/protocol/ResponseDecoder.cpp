#include "protocol/ResponseDecoder.h"

namespace protocol {

int ReadUnsigned16(int low, int high)
{
    return (low & 0xFF) + 256 * (high & 0xFF);
}

int ReadSigned16(int low, int high)
{
    const int value = ReadUnsigned16(low, high);
    return value >= 0x8000 ? value - 0x10000 : value;
}

namespace {

// LEN a code needs: the code itself and two bytes for each value.
constexpr int LenFor(int values)
{
    return 1 + 2 * values;
}

}  // namespace

DecodedResponse DecodeResponse(const FrameBuffer& frame)
{
    const int len = frame[3];
    switch (frame[4]) {
    case CMD_READ_OPENING:
    case RSP_OPENING_LIMITS:
        if (len < LenFor(2))
            return std::monostate{};
        return OpeningLimits{ReadSigned16(frame[5], frame[6]), ReadSigned16(frame[7], frame[8])};
    case CMD_READ_STATUS:
        if (len < LenFor(3))
            return std::monostate{};
        return GripperStatus{ReadSigned16(frame[5], frame[6]), ReadUnsigned16(frame[7], frame[8]),
                             ReadUnsigned16(frame[9], frame[10])};
    default:
        return std::monostate{};
    }
}

}  // namespace protocol
