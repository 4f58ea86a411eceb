#pragma once
// How to log in to the broker of a remote line: the user's brokers.ini
// (varnex/brokers.ini in the user's configuration folder,
// ~/.config/varnex/brokers.ini on Linux), one section a broker, named by its
// host as the port name gives it ([broker.plant]) or by host and port
// ([broker.plant:8883]), with the keys of the bridge's [broker] section:
//   user=ops
//   password_file=ops.pw   ; read only when no one but its owner may read it
//   ca=plant-ca.pem        ; TLS when given; cert= and key= for a client certificate
// Relative file names are found beside brokers.ini. A broker without a
// section is joined without a login, in plain MQTT.

#include "mqtt/BrokerConfig.h"
#include "portlink/RemotePortName.h"

#include <QString>

namespace gripper {

// The file read for logins.
QString RemoteLoginFile();

struct RemoteLogin {
    mqtt::BrokerConfig broker;
    // Where the login came from, for a refusal to name: "user ops, from
    // [broker.plant] of ~/.config/varnex/brokers.ini", or that there was none.
    QString source;
};

// The broker settings for `name`; throws mqtt::ConfigError naming the file
// and line of what is wrong.
RemoteLogin ReadRemoteLogin(const RemotePortName& name);

}  // namespace gripper
