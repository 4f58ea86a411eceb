#pragma once
// The open serial line to the gripper board. The bytes go in and out by
// direct waits on the system's handle of the port (no event loop), which
// also see a hung-up or vanished device at once, and end on a stop
// (ctl/StopSignal.h). How the port is opened and waited on is the system's
// own: posix/SerialLineAccess.cpp, win/SerialLineAccess.cpp.

#include "ctl/TimeStamp.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace ctl {

class SerialLine {
public:
    // Opens the device with the gripper's line settings (115200 8N1).
    // Throws Failure(kExitPortNotOpened) with the reason in plain words.
    explicit SerialLine(const QString& device);
    ~SerialLine();
    SerialLine(const SerialLine&) = delete;
    SerialLine& operator=(const SerialLine&) = delete;

    // Drops whatever arrived before now.
    void DiscardInput();

    // Puts the frame on the line and returns once it has left. A frame
    // follows the previous one by at least the frame gap unless bytes came
    // back in between. Throws Failure(kExitPortLost).
    void Send(const std::vector<std::uint8_t>& frame);

    // The bytes that arrive until the deadline: returns as soon as some are
    // in, empty when none came. Throws Failure(kExitPortLost), and the stop
    // failure on Ctrl+C or SIGTERM.
    QByteArray Receive(SteadyClock::time_point deadline);

private:
    // The open port as the system holds it.
    struct Port;

    // Puts the bytes on the line; returns once they have left.
    void Put(const std::vector<std::uint8_t>& frame);
    // The bytes that arrive until the deadline; empty when none came.
    QByteArray Take(SteadyClock::time_point deadline);

    std::unique_ptr<Port> m_port;
    std::optional<SteadyClock::time_point> m_lastSend;
    bool m_heardSinceSend = true;
};

}  // namespace ctl
