#pragma once
// The times of every record: ISO 8601 in UTC with milliseconds and a Z,
// "2026-12-16T02:11:12.345Z", as the console's recordings and varnexctl's
// JSON and CSV write them.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace record {

// `msSinceEpoch` as "YYYY-MM-DDTHH:MM:SS.mmmZ".
std::string UtcStamp(std::int64_t msSinceEpoch);

struct ReadTime {
    std::int64_t msSinceEpoch;  // in UTC
    std::size_t length;         // of the text read
};

// The time at the start of `text`: "YYYY-MM-DDTHH:MM:SS.mmm" then its UTC
// offset, "Z", "+HH:MM", "-HH:MM", or none (read as UTC, as older consoles
// wrote it). None for any other form.
std::optional<ReadTime> ReadUtcStamp(std::string_view text);

}  // namespace record
