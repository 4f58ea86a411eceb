#pragma once
// A command as it comes from the broker, read and checked before anything
// goes to a board: one JSON object with an "id", a "command" named as
// varnexctl names it, each of that command's values by varnexctl's names,
// and optionally the "time" it was sent (UTC, as "2026-12-16T02:11:12.345Z").
// Checked against the protocol's command table and its value ranges; a
// command sent more than kMaxCommandAgeMs ago is refused as stale.
// "test" runs a grip test: its other members are the test's plan, named and
// checked as the plan file's fields are, "cycles" among them.

#include "griptest/GripPlan.h"

#include <QByteArray>
#include <QJsonValue>
#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

namespace bridge {

inline constexpr std::int64_t kMaxCommandAgeMs = 2000;

struct CommandRequest {
    QJsonValue id;  // the "id" as given (null when there is none), for the result
    std::uint8_t code = 0;
    std::vector<int> values;  // one for each of the command's fields, in frame order
    std::optional<griptest::GripPlan> plan;  // "test": the plan, its default limits filled in
    QString error;            // why the command is refused; empty when it may go

    bool accepted() const { return error.isEmpty(); }
};

// Reads `payload` as a command at `nowMs` (ms since the epoch, UTC).
CommandRequest ReadCommandRequest(const QByteArray& payload, std::int64_t nowMs);

}  // namespace bridge
