#pragma once
// A serial device opened on Linux for this program alone, as every program
// here opens one: the real device behind a link, other programs' locks
// honoured and our own UUCP lock taken (serial/posix/UucpLock.h), the
// device opened without blocking and kept exclusive (TIOCEXCL), and its line
// set up on termios. Closing restores the line as it was found and removes
// the lock. QSerialPort is not used to open: it would lock the device
// through QLockFile, which removes other programs' locks it cannot read as
// its own and can wait for ever on a FIFO under a lock's name.

#include "serial/LineSettings.h"
#include "serial/PortProblem.h"
#include "serial/posix/UucpLock.h"

#include <QString>

#include <optional>
#include <termios.h>

namespace serial {

class TtyDevice {
public:
    TtyDevice() = default;
    ~TtyDevice();
    TtyDevice(const TtyDevice&) = delete;
    TtyDevice& operator=(const TtyDevice&) = delete;

    // Opens `device` (a path, perhaps a link) raw, with no flow control;
    // std::nullopt when it is open, else why not.
    std::optional<PortProblem> Open(const QString& device);
    // Sets the line; the system's reason when it refuses.
    std::optional<QString> Apply(const LineSettings& settings);
    void Close();

    bool IsOpen() const { return m_fd >= 0; }
    // The open descriptor (non-blocking); -1 when closed.
    int Handle() const { return m_fd; }
    // As asked for (may be a link), and the real device behind it.
    const QString& device() const { return m_device; }
    const QString& target() const { return m_target; }

private:
    int m_fd = -1;
    UucpLock m_lock;
    termios m_found{};  // the line as it was before we opened it
    QString m_device;
    QString m_target;
};

}  // namespace serial
