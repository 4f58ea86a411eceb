#pragma once
// What one varnex-bridge serves, from its INI file: the broker and how to
// log in to it, the station's name and whether it takes commands, and each
// serial line with its boards and their polling period.

#include "mqtt/BrokerConfig.h"
#include "mqtt/IniFile.h"

#include <QList>
#include <QString>

#include <vector>

namespace bridge {

struct StationConfig {
    QString name;
    bool commands = false;  // commands from the broker are refused unless true
};

struct LineConfig {
    QString section;  // "line1"
    int number = 0;   // 1
    QString port;     // as the console's port field takes it: SIM1, ttyUSB0, a by-id path
    std::vector<int> boards;
    int pollMs = 200;  // each board gets a status request once a period
};

struct BridgeConfig {
    mqtt::BrokerConfig broker;
    StationConfig station;
    QList<LineConfig> lines;
};

// Polling periods a board may be given: its state turns silent after a
// second without a reply, so a board is asked at least twice a second.
inline constexpr int kMinPollMs = 20;
inline constexpr int kMaxPollMs = 500;

// Reads the configuration from the INI file at `path`; throws mqtt::ConfigError
// with the file, line and what is wrong. The password file is read here
// (see ReadPasswordFile).
BridgeConfig ReadBridgeConfig(const QString& path);

// The same from sections already parsed; `baseDir` is where relative file
// names are found.
BridgeConfig BridgeConfigFrom(const QList<mqtt::IniSection>& sections, const QString& baseDir);

}  // namespace bridge
