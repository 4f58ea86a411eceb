#pragma once
// One run of varnexctl as its command line asked for it, checked and ready
// to carry out.

#include "griptest/GripPlan.h"
#include "protocol/LineConstants.h"
#include "protocol/Protocol.h"

#include <QString>

#include <cstdint>
#include <vector>

namespace ctl {

enum class Command { Ports, Status, Release, Grab, SetOpening, ReadOpening, Save, EStop, Zero, Send, Monitor, Test };

enum class OutputFormat { Text, Json, Csv };

inline constexpr int kDefaultTimeoutMs = 500;
inline constexpr int kDefaultWaitTimeoutMs = 10000;  // grab --wait: how long a grip may take
inline constexpr int kDefaultWatchIntervalMs = protocol::kPollPeriodMs;  // as the console polls
inline constexpr int kDefaultWaitIntervalMs = 50;  // grab --wait: status polls this often

struct CtlRequest {
    Command command = Command::Status;
    QString port;  // as typed; empty: the only listed port
    int board = protocol::BOARD_ID_DEFAULT;
    int timeoutMs = kDefaultTimeoutMs;
    OutputFormat format = OutputFormat::Text;

    int speed = protocol::kDefaultSpeed;
    int force = protocol::kDefaultForce;
    bool hold = false;  // grab: the continuous grab
    bool wait = false;  // grab: poll until held or stopped
    int max = 0;
    int min = 0;

    bool watch = false;
    int intervalMs = kDefaultWatchIntervalMs;
    long long count = 0;  // 0: no limit

    std::vector<std::uint8_t> body;  // send: address, LEN, code, payload

    // test: the plan (the plan file's, with the options over it, the
    // default limits filled in) and where its record and report go.
    griptest::GripPlan plan;
    QString reportFolder;  // empty: none written
};

}  // namespace ctl
