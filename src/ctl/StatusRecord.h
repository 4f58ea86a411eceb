#pragma once
// A status reply as one output line.

#include "ctl/Record.h"
#include "ctl/ReplyQueue.h"

#include <optional>

namespace ctl {

// `elapsedMs`, when given, goes into JSON and CSV: milliseconds since the
// first request (the only one of a single reading, the first of a watch).
// Text shows the time of day only.
Record StatusRecord(OutputFormat format, const Reply& reply, std::optional<double> elapsedMs = std::nullopt);

}  // namespace ctl
