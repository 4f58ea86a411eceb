#pragma once
// A status reply as one output line.

#include "ctl/Record.h"
#include "ctl/ReplyReader.h"

#include <optional>

namespace ctl {

// `elapsedMs`, when given, goes into JSON and CSV (milliseconds since the
// first request of a watch); text shows the time of day only.
Record StatusRecord(OutputFormat format, const Reply& reply, std::optional<double> elapsedMs = std::nullopt);

}  // namespace ctl
