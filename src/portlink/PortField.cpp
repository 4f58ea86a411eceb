/*
 * Keeps a remote line's name as typed, only trimmed; any other text is resolved against the listed
 * serial ports.
 */
#include "portlink/PortField.h"

#include "portlink/RemotePortName.h"
#include "serial/PortName.h"

namespace gripper {

std::optional<QString> ResolvePortOrRemote(const QString& text, const QList<serial::PortEntry>& listed)
{
    if (NamesRemotePort(text))
        return text.trimmed();
    return serial::ResolvePortField(text, listed);
}

}  // namespace gripper
