#pragma once
// Finding the serial ports that can be opened now, without opening any of
// them: opening a tty moves its modem lines, and some boards reset on that.

#include "serial/PortLocks.h"

#include <QList>
#include <QString>

#include <optional>

namespace serial {

struct PortEntry {
    QString name;          // shown in the port list (ttyUSB0, ttySIM1)
    QString location;      // the device path that opens it
    QString manufacturer{};  // what is known about the device, where anything is
    QString description{};
    QString serialNumber{};
    QString byIdPath{};      // its stable /dev/serial/by-id/… name
    bool published = false;  // a running simulator's port: `location` is the link it published
    std::optional<LockHolder> holder{};  // another program that holds a lock on the device
};

// True when `a` and `b` are one device, by what stays the same when it is
// unplugged and plugged back: the by-id path or the USB serial number; a
// published port by the link it is published under.
bool SameDevice(const PortEntry& a, const PortEntry& b);

// True when the port can be known again after it went away (SameDevice can
// find it): it has a by-id path or a serial number, or a running simulator
// publishes it.
bool Recognisable(const PortEntry& port);

// The serial devices the system knows (from udev) and the ports published by
// simulators, in natural order of their names; a port that another program
// holds is left out.
QList<PortEntry> DiscoverPorts();

// The same ports and the held ones too, each of those with its holder.
QList<PortEntry> DiscoverPortsWithHeld();

}  // namespace serial
