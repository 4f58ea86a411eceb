#pragma once
// The serial devices udev knows, with what it knows about each, read from
// its database alone: no device is opened.

#include "serial/PortDiscovery.h"

#include <QList>

namespace serial {

// Every tty backed by hardware (a USB adapter, a modem, a UART that is
// there), in no particular order.
QList<PortEntry> ListSystemPorts();

}  // namespace serial
