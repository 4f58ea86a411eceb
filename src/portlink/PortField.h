#pragma once
// What a port field or --port names: a remote line as it is written, else
// the serial device it stands for (see serial::ResolvePortField).

#include "serial/PortDiscovery.h"

#include <QList>
#include <QString>

#include <optional>

namespace gripper {

std::optional<QString> ResolvePortOrRemote(const QString& text, const QList<serial::PortEntry>& listed);

}  // namespace gripper
