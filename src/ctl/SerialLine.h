#pragma once
// The open serial line to the gripper board. QSerialPort opens it and sets
// the line up; the bytes go in and out by direct waits on its descriptor (no
// event loop), which also see a hung-up or vanished device at once.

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
    // Opens the device at 115200 baud, 8 data bits, no parity, 1 stop bit.
    // Throws Failure(kExitPortNotOpened) with the reason in plain words.
    explicit SerialLine(const QString& device);

    // Drops whatever arrived before now.
    void DiscardInput();

    // Puts the frame on the line and returns once it has left. A frame
    // follows the previous one by at least 2 ms unless bytes came back in
    // between. Throws Failure(kExitPortLost).
    void Send(const std::vector<std::uint8_t>& frame);

    // The bytes that arrive until the deadline: returns as soon as some are
    // in, empty when none came. Throws Failure(kExitPortLost).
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
