/*
 * Turns the entries of a parsed [broker] section into a BrokerConfig. It checks each value as it
 * is read, then the rules that tie keys together, so that any mistake surfaces as a ConfigError
 * naming a line.
 */
#include "mqtt/BrokerConfig.h"

#include "mqtt/PasswordFile.h"

namespace mqtt {

BrokerConfig ReadBrokerSection(const IniSection& section, const QString& baseDir)
{
    BrokerConfig broker;
    QString passwordFile;
    // Errors about the password file point at the password_file line once that key is given; until
    // then they point at the section header.
    int passwordLine = section.line;
    for (const IniEntry& entry : section.entries) {
        if (entry.key == QLatin1String("host"))
            broker.host = entry.value;
        else if (entry.key == QLatin1String("port"))
            broker.port = ReadInt(entry, 1, 65535);
        else if (entry.key == QLatin1String("user"))
            broker.user = entry.value;
        else if (entry.key == QLatin1String("password_file")) {
            passwordFile = ReadPath(entry, baseDir);
            passwordLine = entry.line;
        } else if (entry.key == QLatin1String("ca"))
            broker.caFile = ReadPath(entry, baseDir);
        else if (entry.key == QLatin1String("cert"))
            broker.certFile = ReadPath(entry, baseDir);
        else if (entry.key == QLatin1String("key"))
            broker.keyFile = ReadPath(entry, baseDir);
        else if (entry.key == QLatin1String("keepalive"))
            broker.keepAliveS = ReadInt(entry, 5, 600);
        else
            UnknownKey(entry, section.name);
    }
    // An absent host keeps the struct's default, but "host=" with nothing after it empties the
    // host and is refused here.
    if (broker.host.isEmpty())
        FailAtLine(section.line, QStringLiteral("[broker] needs a host"));
    if (!passwordFile.isEmpty()) {
        if (broker.user.isEmpty())
            FailAtLine(passwordLine, QStringLiteral("password_file is given without a user"));
        try {
            broker.password = ReadPasswordFile(passwordFile);
        } catch (const ConfigError& error) {
            FailAtLine(passwordLine, QString::fromUtf8(error.what()));
        }
    }
    // Cert and key come as a pair: exactly one of them given is refused.
    if (broker.certFile.isEmpty() != broker.keyFile.isEmpty())
        FailAtLine(section.line, QStringLiteral("a client certificate needs both cert and key"));
    if (!broker.certFile.isEmpty() && broker.caFile.isEmpty())
        FailAtLine(section.line, QStringLiteral("a client certificate needs TLS: give ca too"));
    // ReadInt accepts only 1 to 65535, so 0 here means no port key was given: with ca set the port
    // becomes 8883, otherwise 1883.
    if (broker.port == 0)
        broker.port = broker.caFile.isEmpty() ? 1883 : 8883;
    return broker;
}

}  // namespace mqtt
