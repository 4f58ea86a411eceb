#pragma once
// The time printed with each reply: the local time of day for a person
// reading text, an ISO 8601 UTC time for JSON and CSV.

#include "ctl/CtlRequest.h"

#include <chrono>
#include <string>

namespace ctl {

using SteadyClock = std::chrono::steady_clock;

// "14:03:07.125" (text) or "2026-12-16T06:03:07.125Z" (JSON, CSV).
std::string FormatTime(OutputFormat format, std::chrono::system_clock::time_point when);

// Milliseconds from `start` to `when`, with microseconds as the fraction.
double MillisecondsSince(SteadyClock::time_point start, SteadyClock::time_point when);

// Whole milliseconds left until `deadline`, rounded up, for a wait of the
// system: 0 once it has passed, and at most a day (a longer wait is taken
// in steps).
int MillisecondsUntil(SteadyClock::time_point deadline);

}  // namespace ctl
