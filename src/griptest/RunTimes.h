#pragma once
// When a run started and ended (UTC, milliseconds since 1970) and the board
// it tested: what the report tells beside the plan and the figures.

#include <QtGlobal>

namespace griptest {

struct RunTimes {
    int boardAddress = 1;
    qint64 startUtcMs = 0;
    qint64 endUtcMs = 0;
};

}  // namespace griptest
