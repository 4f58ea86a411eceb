#pragma once
// Writes the values decoded from replies into their fields.
//
// A reply after a quiet spell is written the moment it is decoded. While
// replies pour in, fields are written at most once a display frame, each with
// its newest value: three field updates a reply would keep the console busy
// painting instead of taking in the rest. Reading a field goes through
// Flush() first, so nothing ever reads an older value than was decoded.

#include "console/FrameThrottle.h"

#include <functional>
#include <initializer_list>
#include <utility>
#include <vector>

namespace console {

class ReplyFieldWriter {
public:
    using WriteValue = std::function<void(int id, int value)>;
    using FieldValue = std::pair<int, int>;

    explicit ReplyFieldWriter(WriteValue write);

    // The fields of one reply.
    void WriteReply(std::initializer_list<FieldValue> fields);
    // Writes what is pending now.
    void Flush();

private:
    WriteValue m_write;
    std::vector<FieldValue> m_pending;
    FrameThrottle m_frame{[this] { Flush(); }};
};

}  // namespace console
