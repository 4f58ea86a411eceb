#pragma once
// A remote line named in a port field: mqtt://host[:port]/<station>/<n>,
// line n of the station whose bridge serves it on the broker at host.
// Credentials never stand in the name: they come from the user's
// brokers.ini (see RemoteLogin).

#include <QString>

#include <optional>

namespace gripper {

struct RemotePortName {
    QString host;
    int port = 0;  // none given: the login's, or the broker's usual port
    QString station;
    int line = 0;
};

// The text is meant as a remote line (it starts "mqtt://"), well formed or
// not.
bool NamesRemotePort(const QString& text);

// The name as it may be shown: whatever stands between "://" and the last
// '@' (a user and password someone typed there) left out as "…".
QString WithoutCredentials(const QString& text);

// The remote line `text` names; none, with what is wrong in `error`, for a
// name that is not of the form above.
std::optional<RemotePortName> ReadRemotePortName(const QString& text, QString* error);

}  // namespace gripper
