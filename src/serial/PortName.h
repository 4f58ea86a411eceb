#pragma once
// Which device the text of the port field names.

#include "serial/PortDiscovery.h"

#include <QList>
#include <QString>
#include <optional>

namespace serial {

// A listed name gives its device; a full path ("/dev/ttyUSB0") stands for
// itself; a plain name ("ttyUSB0") is a device under /dev. Blanks around the
// text are ignored. An empty text, or a relative path, names no port.
std::optional<QString> ResolvePortField(const QString& text, const QList<PortEntry>& listed);

}  // namespace serial
