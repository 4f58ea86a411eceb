/*
 * Finds the broker login for a remote port name in the user's brokers.ini, then takes the host,
 * and the port when the name gives one, from the name itself. A section named host:port wins over
 * one named by the host alone. With no file or no matching section the broker settings stay at
 * their defaults, and `source` says why so that a refusal can name it.
 */
#include "portlink/RemoteLogin.h"

#include <QFileInfo>
#include <QStandardPaths>

namespace gripper {

QString RemoteLoginFile()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/varnex/brokers.ini");
}

RemoteLogin ReadRemoteLogin(const RemotePortName& name)
{
    const QString path = RemoteLoginFile();
    mqtt::BrokerConfig broker;
    // The refusal text grows more exact as the file and then a section are found.
    QString source = QStringLiteral("no login: there is no %1").arg(path);
    if (QFileInfo::exists(path)) {
        source = QStringLiteral("no login: %1 has no section [%2]").arg(path, name.host);
        const QList<mqtt::IniSection> sections = mqtt::ReadIniFile(path);
        const QString withPort = QStringLiteral("%1:%2").arg(name.host).arg(name.port);
        const mqtt::IniSection* chosen = nullptr;
        for (const mqtt::IniSection& section : sections) {
            if (name.port != 0 && section.name == withPort)
                chosen = &section;
            else if (!chosen && section.name == name.host)
                chosen = &section;
        }
        if (chosen) {
            for (const mqtt::IniEntry& entry : chosen->entries) {
                // A host key is refused outright; broker.host is set from the name below in any
                // case.
                if (entry.key == QLatin1String("host"))
                    throw mqtt::ConfigError(QStringLiteral("%1: line %2: [%3] takes no host: the section's name is the "
                                                           "host, as the port name writes it")
                                                .arg(path)
                                                .arg(entry.line)
                                                .arg(chosen->name)
                                                .toStdString());
            }
            try {
                broker = mqtt::ReadBrokerSection(*chosen, QFileInfo(path).absolutePath());
            } catch (const mqtt::ConfigError& error) {
                // The section reader's error is thrown again with the file's path in front, so the
                // message names the file.
                throw mqtt::ConfigError(QStringLiteral("%1: %2").arg(path, QString::fromUtf8(error.what())).toStdString());
            }
            source = broker.user.isEmpty()
                         ? QStringLiteral("no user in [%1] of %2").arg(chosen->name, path)
                         : QStringLiteral("user %1, from [%2] of %3").arg(broker.user, chosen->name, path);
        }
    }
    // Port order: the name's, else the section's, else 1883 for plain MQTT or 8883 when a CA file
    // turns on TLS.
    broker.host = name.host;
    if (name.port != 0)
        broker.port = name.port;
    else if (broker.port == 0)
        broker.port = broker.caFile.isEmpty() ? 1883 : 8883;
    return {broker, source};
}

}  // namespace gripper
