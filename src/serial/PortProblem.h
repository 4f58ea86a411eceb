#pragma once
// What went wrong with a serial device, as data: what kind of trouble, which
// device, and the system's own reason. The programs that show it to a person
// choose the words (the console in Chinese, varnexctl in English).

#include <QString>

namespace serial {

struct PortProblem {
    enum class Kind {
        Missing,        // there is no such device
        Gone,           // the device was there and went away (pulled, hung up, a link left dangling)
        Busy,           // another program holds the device
        Held,           // a live program holds a lock on the device: `holder`, `holderPid`
        // The device's lock file names no process (empty, garbage, or not a
        // plain file), so whether a program holds the device cannot be told:
        // `lockFile`. It is left alone.
        UnreadableLock,
        NoPermission,   // this user may not use it; joining `group` would let them
        NotAccessible,  // this user may not use it, and no ordinary group can
        Lost,           // the device went away under the open port
        Other,          // anything else; `reason` says what
    };

    Kind kind = Kind::Other;
    QString device;  // the path as it was asked for (may be a link)
    QString reason;  // the system's words; empty where they would mislead
    QString group;   // the device's group (NoPermission, NotAccessible)
    QString target;  // the real device path behind `device`
    QString holder{};  // the program holding the lock (Held); empty when the system does not say
    qint64 holderPid{};
    QString lockFile{};  // the lock file in question (UnreadableLock)

    // The device, and the system's reason after it when there is one: the
    // head of every wording of the problem.
    QString DeviceAndReason() const
    {
        return reason.isEmpty() ? device : QStringLiteral("%1: %2").arg(device, reason);
    }
};

}  // namespace serial
