#include "bridge/BridgeConfig.h"

#include "bridge/PasswordFile.h"
#include "protocol/CommandLimits.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <QStringList>

namespace bridge {

namespace {

int ReadInt(const IniEntry& entry, int low, int high)
{
    bool ok = false;
    const int value = entry.value.toInt(&ok);
    if (!ok || value < low || value > high)
        FailAtLine(entry.line, QStringLiteral("%1 must be a whole number from %2 to %3").arg(entry.key).arg(low).arg(high));
    return value;
}

bool ReadBool(const IniEntry& entry)
{
    if (entry.value == QLatin1String("true"))
        return true;
    if (entry.value == QLatin1String("false"))
        return false;
    FailAtLine(entry.line, QStringLiteral("%1 must be true or false").arg(entry.key));
}

QString ReadPath(const IniEntry& entry, const QString& baseDir)
{
    if (entry.value.isEmpty())
        FailAtLine(entry.line, QStringLiteral("%1 names no file").arg(entry.key));
    return QDir(baseDir).absoluteFilePath(entry.value);
}

// A name that stands in topics as one level: no '/', and none of the
// wildcards '+' and '#'.
bool TopicLevelName(const QString& name)
{
    static const QRegularExpression kName(QStringLiteral("^[A-Za-z0-9_.-]+$"));
    return kName.match(name).hasMatch();
}

[[noreturn]] void UnknownKey(const IniEntry& entry, const QString& section)
{
    FailAtLine(entry.line, QStringLiteral("[%1] has no key %2").arg(section, entry.key));
}

void ReadBroker(const IniSection& section, const QString& baseDir, BrokerConfig& broker)
{
    QString passwordFile;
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
    if (broker.certFile.isEmpty() != broker.keyFile.isEmpty())
        FailAtLine(section.line, QStringLiteral("a client certificate needs both cert and key"));
    if (!broker.certFile.isEmpty() && broker.caFile.isEmpty())
        FailAtLine(section.line, QStringLiteral("a client certificate needs TLS: give ca too"));
    if (broker.port == 0)
        broker.port = broker.caFile.isEmpty() ? 1883 : 8883;
}

void ReadStation(const IniSection& section, StationConfig& station)
{
    for (const IniEntry& entry : section.entries) {
        if (entry.key == QLatin1String("name")) {
            if (!TopicLevelName(entry.value))
                FailAtLine(entry.line, QStringLiteral("name is made of letters, digits, '-', '_' and '.'"));
            station.name = entry.value;
        } else if (entry.key == QLatin1String("commands"))
            station.commands = ReadBool(entry);
        else
            UnknownKey(entry, section.name);
    }
    if (station.name.isEmpty())
        FailAtLine(section.line, QStringLiteral("[station] needs a name"));
}

std::vector<int> ReadBoards(const IniEntry& entry)
{
    std::vector<int> boards;
    for (const QString& part : entry.value.split(QLatin1Char(','))) {
        bool ok = false;
        const int board = part.trimmed().toInt(&ok);
        // The broadcast address is no board of its own: each board answers it.
        if (!ok || board < protocol::kBoardIdRange.low || board >= protocol::kBoardIdRange.high)
            FailAtLine(entry.line, QStringLiteral("boards is a list of board addresses from %1 to %2, as 1,2")
                                 .arg(protocol::kBoardIdRange.low)
                                 .arg(protocol::kBoardIdRange.high - 1));
        boards.push_back(board);
    }
    return boards;
}

LineConfig ReadLine(const IniSection& section, int number)
{
    LineConfig line;
    line.section = section.name;
    line.number = number;
    for (const IniEntry& entry : section.entries) {
        if (entry.key == QLatin1String("port"))
            line.port = entry.value;
        else if (entry.key == QLatin1String("boards"))
            line.boards = ReadBoards(entry);
        else if (entry.key == QLatin1String("poll_ms"))
            line.pollMs = ReadInt(entry, kMinPollMs, kMaxPollMs);
        else
            UnknownKey(entry, section.name);
    }
    if (line.port.isEmpty())
        FailAtLine(section.line, QStringLiteral("[%1] needs a port").arg(section.name));
    if (line.boards.empty())
        FailAtLine(section.line, QStringLiteral("[%1] needs boards").arg(section.name));
    return line;
}

}  // namespace

BridgeConfig BridgeConfigFrom(const QList<IniSection>& sections, const QString& baseDir)
{
    BridgeConfig config;
    bool haveBroker = false;
    bool haveStation = false;
    static const QRegularExpression kLineSection(QStringLiteral("^line([1-9][0-9]{0,2})$"));
    QSet<int> boards;
    for (const IniSection& section : sections) {
        const QRegularExpressionMatch line = kLineSection.match(section.name);
        if (section.name == QLatin1String("broker")) {
            ReadBroker(section, baseDir, config.broker);
            haveBroker = true;
        } else if (section.name == QLatin1String("station")) {
            ReadStation(section, config.station);
            haveStation = true;
        } else if (line.hasMatch()) {
            config.lines.append(ReadLine(section, line.captured(1).toInt()));
            // A board's topics are named by its address within the station.
            for (int board : config.lines.last().boards) {
                if (boards.contains(board))
                    FailAtLine(section.line, QStringLiteral("board %1 is named twice in this station").arg(board));
                boards.insert(board);
            }
        } else {
            FailAtLine(section.line, QStringLiteral("unknown section [%1]: expected [broker], [station] or [lineN]")
                                   .arg(section.name));
        }
    }
    if (!haveBroker)
        throw ConfigError("no [broker] section");
    if (!haveStation)
        throw ConfigError("no [station] section");
    if (config.lines.isEmpty())
        throw ConfigError("no line: add a [line1] section with port and boards");
    return config;
}

BridgeConfig ReadBridgeConfig(const QString& path)
{
    const QList<IniSection> sections = ReadIniFile(path);
    try {
        return BridgeConfigFrom(sections, QFileInfo(path).absolutePath());
    } catch (const ConfigError& error) {
        throw ConfigError(QStringLiteral("%1: %2").arg(path, QString::fromUtf8(error.what())).toStdString());
    }
}

}  // namespace bridge
