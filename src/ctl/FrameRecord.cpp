/*
 * Turns one frame seen on the line into one output record whose columns are the same for every
 * kind of frame, so CSV columns line up. FrameRecord first lays out every column, most of them
 * empty. Column then finds a column by its key so that its value can be overwritten. Describe
 * fills the name and value columns from the command or reply table, and HexBytes writes the
 * frame's bytes for the frame column.
 */
#include "ctl/FrameRecord.h"

#include "protocol/Commands.h"
#include "protocol/Replies.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

using namespace protocol;

namespace ctl {

namespace {

const char* KindName(FrameKind kind)
{
    // Overlong falls through to the return after the switch, so every path returns a name.
    switch (kind) {
    case FrameKind::Reply:
        return "reply";
    case FrameKind::Command:
        return "command";
    case FrameKind::BadChecksum:
        return "bad_checksum";
    case FrameKind::ImpossibleValue:
        return "impossible_value";
    case FrameKind::Noise:
        return "noise";
    case FrameKind::Overlong:
        break;
    }
    return "overlong";
}

// The key must be one of the columns FrameRecord lays out, since the result of the search is used
// without a check.
FieldValue& Column(Record& record, const char* key)
{
    return std::find_if(record.begin(), record.end(),
                        [key](const Field& field) { return std::strcmp(field.key, key) == 0; })
        ->value;
}

// The frame's name and values by the command or reply table: each field of
// the frame's type in the column of the field's name, when its LEN covers
// them all; "unknown" for a code the table lacks.
void Describe(const DecodedFrame& decoded, Record& record)
{
    // A code missing from the table gets the name "unknown".
    Column(record, "name") = std::string(decoded.type ? decoded.type->name : "unknown");
    for (std::size_t i = 0; i < decoded.values.size(); ++i)
        Column(record, decoded.type->fields[i].name) = static_cast<long long>(decoded.values[i]);
}

}  // namespace

std::string HexBytes(const std::vector<std::uint8_t>& bytes)
{
    std::string text;
    // Each byte takes at most three characters: two hex digits and a separating space.
    text.reserve(bytes.size() * 3);
    char digits[4];
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        // The first byte has no leading space, so {0x0A, 0xFF} gives "0A FF". The four-character
        // buffer fits the space, two digits and the terminator.
        std::snprintf(digits, sizeof digits, i == 0 ? "%02X" : " %02X", bytes[i]);
        text += digits;
    }
    return text;
}

Record FrameRecord(OutputFormat format, const SeenFrame& frame)
{
    const auto& f = frame.bytes;
    // Only frames with at least the frame overhead in bytes, and that are neither noise nor
    // overlong, have an address and a code to read.
    const bool framed =
        frame.kind != FrameKind::Noise && frame.kind != FrameKind::Overlong && f.size() >= kFrameOverhead;
    Record record = {
        {"time", FormatTime(format, frame.when), false},
        {"kind", std::string(KindName(frame.kind)), false},
        {"address", {}},
        {"code", {}},
        {"name", {}, false},
        {"opening", {}},
        {"strain", {}},
        {"strain_threshold", {}},
        {"max", {}},
        {"min", {}},
        {"speed", {}},
        {"force", {}},
        {"bytes", {}},
        {"frame", HexBytes(f)},
    };
    // An overlong frame still shows its header and address, so byte 2 is its address if it has
    // that many bytes.
    if ((frame.kind == FrameKind::Overlong && f.size() > 2) || framed)
        Column(record, "address") = static_cast<long long>(f[2]);
    if (framed) {
        char hex[8];
        // The code is byte 4, after the LEN byte. For example, 0x1F is written as "0x1F".
        std::snprintf(hex, sizeof hex, "0x%02X", f[4]);
        Column(record, "code") = std::string(hex);
        if (frame.kind == FrameKind::Reply)
            Describe(DecodeReply(f.data()), record);
        else if (frame.kind == FrameKind::Command)
            Describe(DecodeCommand(f.data()), record);
    } else if (frame.kind == FrameKind::Noise) {
        // Noise carries no fields, only its length in bytes.
        Column(record, "bytes") = static_cast<long long>(f.size());
    }
    return record;
}

}  // namespace ctl
