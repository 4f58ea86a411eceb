#pragma once
// The rows of a recording's CSV file (BASE.csv): a header, then one row for
// each decoded reply (RX) and each command sent (TX). The reply's values
// fill the first value columns; a command's code and values take the same
// columns where they mean the same (the opening limits a set-opening command
// sends go under max and min), and speed and force of their own:
//
//   time,seconds,address,code,opening,strain,strain_threshold,max,min,direction,speed,force
//   2026-12-16T02:11:12.345Z,0.205,1,0x14,300,200,200,,,RX,,
//   2026-12-16T02:11:12.400Z,0.260,1,0x10,,,,,,TX,500,200
//
// `wallMs` is the wall-clock time in milliseconds since the epoch, `seconds`
// the time since the recording started.

#include "protocol/ResponseDecoder.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace record {

std::string RecordingHeader();
// An empty row for a reply that was not decoded into values.
std::string ReplyRow(std::int64_t wallMs, double seconds, int address, int code,
                     const protocol::DecodedResponse& values);
// An empty row for bytes that are no whole command frame.
std::string CommandRow(std::int64_t wallMs, double seconds, std::string_view frame);

}  // namespace record
