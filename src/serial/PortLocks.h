#pragma once
// The lock files that serial programs on Linux keep beside a port they use
// (LCK..ttyUSB0 holding the user's process id), read without touching the
// port or the lock.

#include <QByteArray>
#include <QString>

#include <optional>

namespace serial {

// A live process that holds a lock on a device.
struct LockHolder {
    qint64 pid = 0;
    QString program;  // its name as the system knows it; empty when it does not say
};

// The process id a lock file's content names, in each form programs write:
// ASCII digits, padded or not, on the first line and maybe followed by more
// words (UUCP, minicom, lockdev), the first of Qt's lines (pid, program,
// host), or a native 4-byte int (old UUCP programs).
std::optional<qint64> LockFilePid(const QByteArray& content);

// Who holds the lock file at `lockPath`: its process, while it lives (even
// when it belongs to another user). A lock whose process is gone, or that
// names none, is held by nobody.
std::optional<LockHolder> LockFileHolder(const QString& lockPath);

// The live process other than this one that holds a lock on the device
// behind `location` (a device path, or a link to one), in any of the
// folders where serial programs keep their locks.
std::optional<LockHolder> FindLockHolder(const QString& location);

}  // namespace serial
