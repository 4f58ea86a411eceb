#pragma once
// Which device the text of the port field names.

#include "serial/PortDiscovery.h"

#include <QList>
#include <QString>
#include <optional>

namespace serial {

// A listed name gives its device. Otherwise, on Linux the name of a port
// that a running simulator publishes gives its link (listed or not: held by
// another program, or published since the list was made), a full path
// ("/dev/ttyUSB0") stands for itself and a plain name ("ttyUSB0") is a device
// under /dev; on Windows the text reads as COM and a port number ("COM5",
// "COM 12"; anything after the number is ignored), which the opening then
// takes or refuses. Blanks around the text are ignored. Any other text names
// no port.
std::optional<QString> ResolvePortField(const QString& text, const QList<PortEntry>& listed);

// A port as an operator types it on this system, for the words that ask
// for one: "/dev/ttyUSB0", "COM5".
QString TypedPortExample();

}  // namespace serial
