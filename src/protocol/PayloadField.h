#pragma once
// The 16-bit values a frame carries after its code: what each one is called,
// how it is read, and the values it may take.

#include "protocol/CommandLimits.h"

#include <cstdint>
#include <vector>

namespace protocol {

enum class ValueKind { Unsigned16, Signed16 };

struct PayloadField {
    const char* name;  // as varnexctl and the recording name the value
    ValueKind kind;
    ValueRange range;  // what a sender may put in it
};

int ReadSigned16(int low, int high);
int ReadUnsigned16(int low, int high);

inline int ReadValue16(ValueKind kind, int low, int high)
{
    return kind == ValueKind::Signed16 ? ReadSigned16(low, high) : ReadUnsigned16(low, high);
}

// One kind of frame: a command, or a reply. Its LEN is the code and two
// bytes for each field.
struct FrameType {
    std::uint8_t code;
    const char* name;  // as varnexctl shows the frame
    int fieldCount;
    PayloadField fields[3];  // the first fieldCount, in frame order

    constexpr int Len() const { return 1 + 2 * fieldCount; }
};

// A frame read back by its code: the type it names, and its fields' values
// when its LEN covers them all. `frame` holds the whole frame, header to
// checksum, one byte an entry (LEN + 5 entries, at least 5).
struct DecodedFrame {
    std::uint8_t address = 0;
    std::uint8_t code = 0;
    int len = 0;                      // as the frame gives it
    const FrameType* type = nullptr;  // nullptr: no frame of this kind has the code
    std::vector<int> values;          // the type's fields in order; empty when LEN falls short of them

    // The frame is exactly what its code takes.
    bool Fits() const { return type && len == type->Len(); }
};

template <typename Entry>
DecodedFrame DecodeFrameAs(const FrameType* type, const Entry* frame)
{
    DecodedFrame decoded;
    decoded.address = static_cast<std::uint8_t>(frame[2]);
    decoded.len = static_cast<std::uint8_t>(frame[3]);
    decoded.code = static_cast<std::uint8_t>(frame[4]);
    decoded.type = type;
    if (type && decoded.len >= type->Len()) {
        for (int i = 0; i < type->fieldCount; ++i)
            decoded.values.push_back(ReadValue16(type->fields[i].kind, frame[5 + 2 * i], frame[6 + 2 * i]));
    }
    return decoded;
}

}  // namespace protocol
