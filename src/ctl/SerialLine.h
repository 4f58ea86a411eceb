#pragma once
// The open serial line to the gripper board. QSerialPort opens it and sets
// the line up; the bytes go in and out by direct waits on the system's
// handle of the port (no event loop), which also see a hung-up or vanished
// device at once, and end on a stop (ctl/StopSignal.h).

#include "ctl/TimeStamp.h"

#include <QByteArray>
#include <QSerialPort>
#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

namespace ctl {

class SerialLine {
public:
    // Opens the device with the gripper's line settings (115200 8N1).
    // Throws Failure(kExitPortNotOpened) with the reason in plain words.
    explicit SerialLine(const QString& device);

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
    [[noreturn]] void ThrowLost(const QString& reason);

    QSerialPort m_port;
    QString m_device;  // as asked for (may be a link)
    QString m_target;  // the real device behind it
    std::optional<SteadyClock::time_point> m_lastSend;
    bool m_heardSinceSend = true;
};

}  // namespace ctl
