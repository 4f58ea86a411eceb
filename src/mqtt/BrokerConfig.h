#pragma once
// The broker and how to log in to it, as a [broker] section gives them:
// host, port, user, password_file, ca (TLS when given), cert and key (a
// client certificate), keepalive.

#include "mqtt/IniFile.h"

#include <QString>

namespace mqtt {

struct BrokerConfig {
    QString host = QStringLiteral("127.0.0.1");
    int port = 0;  // 1883, or 8883 with TLS, when the file gives none
    QString user;
    QString password;  // read from password_file, never from the INI itself
    QString caFile;    // TLS when given
    QString certFile;  // a client certificate, with keyFile
    QString keyFile;
    int keepAliveS = 10;  // how soon a broker that went silent is noticed
};

// The broker a [broker] section describes; `baseDir` is where relative file
// names are found, and the password file is read here (see
// ReadPasswordFile). Throws ConfigError naming the line of what is wrong.
BrokerConfig ReadBrokerSection(const IniSection& section, const QString& baseDir);

}  // namespace mqtt
