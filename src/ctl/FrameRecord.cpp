#include "ctl/FrameRecord.h"

#include "protocol/FrameAssembler.h"
#include "protocol/Protocol.h"
#include "protocol/ResponseDecoder.h"

#include <algorithm>
#include <cstdio>

using namespace protocol;

namespace ctl {

namespace {

const char* KindName(FrameKind kind)
{
    switch (kind) {
    case FrameKind::Reply:
        return "reply";
    case FrameKind::Command:
        return "command";
    case FrameKind::BadChecksum:
        return "bad_checksum";
    case FrameKind::Noise:
        return "noise";
    case FrameKind::Overlong:
        break;
    }
    return "overlong";
}

const char* CommandName(std::uint8_t code)
{
    switch (code) {
    case CMD_SAVE_PARAMS:
        return "save";
    case CMD_GRAB:
        return "grab";
    case CMD_RELEASE:
        return "release";
    case CMD_SET_OPENING:
        return "set_opening";
    case CMD_READ_OPENING:
        return "read_opening";
    case CMD_READ_STATUS:
        return "status";
    case CMD_ESTOP:
        return "estop";
    case CMD_GRAB_HOLD:
        return "grab_hold";
    case CMD_ZERO_CAL:
        return "zero";
    default:
        return "unknown";
    }
}

const char* ReplyName(std::uint8_t code)
{
    switch (code) {
    case CMD_READ_OPENING:
        return "read_opening";
    case RSP_OPENING_LIMITS:
        return "opening_limits";
    case CMD_READ_STATUS:
        return "status";
    default:
        return "unknown";
    }
}

struct Values {
    FieldValue opening, strain, strainThreshold, max, min, speed, force;
};

// The 16-bit value at frame offset `at`, if the frame's LEN covers it.
bool Covers(const std::vector<std::uint8_t>& f, std::size_t at)
{
    return at + 1 < f.size() && at + 1 <= std::size_t{f[3]} + 3;
}

long long Signed(const std::vector<std::uint8_t>& f, std::size_t at)
{
    return ReadSigned16(f[at], f[at + 1]);
}

long long Unsigned(const std::vector<std::uint8_t>& f, std::size_t at)
{
    return ReadUnsigned16(f[at], f[at + 1]);
}

Values ReplyValues(const std::vector<std::uint8_t>& f)
{
    FrameBuffer buffer{};
    std::copy(f.begin(), f.end(), buffer);
    Values v;
    const DecodedResponse decoded = DecodeResponse(buffer);
    if (const auto* limits = std::get_if<OpeningLimits>(&decoded)) {
        v.max = static_cast<long long>(limits->max);
        v.min = static_cast<long long>(limits->min);
    } else if (const auto* status = std::get_if<GripperStatus>(&decoded)) {
        v.opening = static_cast<long long>(status->opening);
        v.strain = static_cast<long long>(status->strain);
        v.strainThreshold = static_cast<long long>(status->strainThreshold);
    }
    return v;
}

Values CommandValues(const std::vector<std::uint8_t>& f)
{
    Values v;
    const std::uint8_t code = f[4];
    if ((code == CMD_GRAB || code == CMD_GRAB_HOLD) && Covers(f, 7)) {
        v.speed = Unsigned(f, 5);
        v.force = Unsigned(f, 7);
    } else if (code == CMD_RELEASE && Covers(f, 5)) {
        v.speed = Unsigned(f, 5);
    } else if (code == CMD_SET_OPENING && Covers(f, 7)) {
        v.max = Signed(f, 5);
        v.min = Signed(f, 7);
    }
    return v;
}

}  // namespace

std::string HexBytes(const std::vector<std::uint8_t>& bytes)
{
    std::string text;
    text.reserve(bytes.size() * 3);
    char digits[4];
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        std::snprintf(digits, sizeof digits, i == 0 ? "%02X" : " %02X", bytes[i]);
        text += digits;
    }
    return text;
}

Record FrameRecord(OutputFormat format, const SeenFrame& frame)
{
    const auto& f = frame.bytes;
    const bool framed =
        frame.kind != FrameKind::Noise && frame.kind != FrameKind::Overlong && f.size() >= kFrameOverhead;
    FieldValue address, code, name, bytes;
    Values values;
    if (frame.kind == FrameKind::Overlong && f.size() > 2)
        address = static_cast<long long>(f[2]);
    if (framed) {
        address = static_cast<long long>(f[2]);
        char hex[8];
        std::snprintf(hex, sizeof hex, "0x%02X", f[4]);
        code = std::string(hex);
        if (frame.kind == FrameKind::Reply) {
            name = std::string(ReplyName(f[4]));
            values = ReplyValues(f);
        } else if (frame.kind == FrameKind::Command) {
            name = std::string(CommandName(f[4]));
            values = CommandValues(f);
        }
    } else if (frame.kind == FrameKind::Noise) {
        bytes = static_cast<long long>(f.size());
    }
    return {
        {"time", FormatTime(format, frame.when), false},
        {"kind", std::string(KindName(frame.kind)), false},
        {"address", address},
        {"code", code},
        {"name", name, false},
        {"opening", values.opening},
        {"strain", values.strain},
        {"strain_threshold", values.strainThreshold},
        {"max", values.max},
        {"min", values.min},
        {"speed", values.speed},
        {"force", values.force},
        {"bytes", bytes},
        {"frame", HexBytes(f)},
    };
}

}  // namespace ctl
