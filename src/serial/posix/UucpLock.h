#pragma once
// The UUCP lock this program keeps on a serial device while it uses it, the
// way serial programs on Linux share their ports: /run/lock/LCK..ttyUSB0
// holding the process id as ten ASCII characters and a newline.
//
// The lock is made whole under a temporary name and linked to its own, so
// no other program ever sees it half written, and two programs can never
// both have it. A lock whose process runs is honoured; only one whose
// process has ended (or is a zombie) is taken over, by exchanging it for
// ours in one step, so the lock's name is never free for a moment. A lock
// that names no process (empty, garbage, or not a plain file) is reported
// and never removed: it is not ours to judge.

#include "serial/PortProblem.h"

#include <QByteArray>
#include <QString>

#include <optional>
#include <sys/types.h>

namespace serial {

class UucpLock {
public:
    UucpLock() = default;
    ~UucpLock();
    UucpLock(const UucpLock&) = delete;
    UucpLock& operator=(const UucpLock&) = delete;

    // Takes the lock on the real device `target`, asked for as `device`;
    // std::nullopt when this program holds it now, else who or what holds
    // it. Where the lock folder cannot be written by this user, nothing is
    // taken and the device is not refused for it.
    std::optional<PortProblem> Take(const QString& device, const QString& target);
    // Removes the lock, when it is still the one this program made.
    void Release();

    // The lock file held; empty when none is.
    const QByteArray& path() const { return m_path; }

private:
    QByteArray m_path;
    dev_t m_dev = 0;
    ino_t m_ino = 0;
};

}  // namespace serial
