/*
 * Turns parsed INI sections into a BridgeConfig: [broker] through the mqtt helpers, [station] with
 * a topic-safe name and a commands flag, and [lineN] sections, each with a port, boards and a
 * polling period. Each problem is thrown as ConfigError, most through FailAtLine with the line it
 * was found on. Board addresses must be unique across every line of the station. ReadBridgeConfig
 * adds the file's path to errors from these checks.
 */
#include "bridge/BridgeConfig.h"

#include "protocol/CommandLimits.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <QStringList>

namespace bridge {

using mqtt::ConfigError;
using mqtt::FailAtLine;
using mqtt::IniEntry;
using mqtt::IniSection;
using mqtt::ReadBool;
using mqtt::ReadInt;
using mqtt::UnknownKey;

namespace {

// A name that stands in topics as one level: no '/', and none of the
// wildcards '+' and '#'.
bool TopicLevelName(const QString& name)
{
    // Anchored and needing at least one character, so an empty name fails too.
    static const QRegularExpression kName(QStringLiteral("^[A-Za-z0-9_.-]+$"));
    return kName.match(name).hasMatch();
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
    // Only reached empty when no name key was given, since an empty value already fails the
    // pattern.
    if (station.name.isEmpty())
        FailAtLine(section.line, QStringLiteral("[station] needs a name"));
}

std::vector<int> ReadBoards(const IniEntry& entry)
{
    std::vector<int> boards;
    // Each comma-separated part must be a number: "1,,2" or a trailing comma gives an empty part,
    // which fails toInt.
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
    // Port and boards are checked after all entries, so they may come in any order.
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
    // Numbers 1 to 999 with no leading zero: "line01" and "line0" do not match and fail as unknown
    // sections.
    static const QRegularExpression kLineSection(QStringLiteral("^line([1-9][0-9]{0,2})$"));
    QSet<int> boards;
    for (const IniSection& section : sections) {
        // Matched for every section, though it is used only in the [lineN] branch.
        const QRegularExpressionMatch line = kLineSection.match(section.name);
        if (section.name == QLatin1String("broker")) {
            config.broker = mqtt::ReadBrokerSection(section, baseDir);
            haveBroker = true;
        } else if (section.name == QLatin1String("station")) {
            ReadStation(section, config.station);
            haveStation = true;
        } else if (line.hasMatch()) {
            // The section's number comes from the captured digits, as 7 from "line7".
            config.lines.append(ReadLine(section, line.captured(1).toInt()));
            // A board's topics are named by its address within the station.
            for (int board : config.lines.last().boards) {
                // One set spans all lines, so a board named twice within the same line is caught
                // here as well.
                if (boards.contains(board))
                    FailAtLine(section.line, QStringLiteral("board %1 is named twice in this station").arg(board));
                boards.insert(board);
            }
        } else {
            FailAtLine(section.line, QStringLiteral("unknown section [%1]: expected [broker], [station] or [lineN]")
                                   .arg(section.name));
        }
    }
    // Required sections are checked only after every section is read, so they may appear in any
    // order.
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
    const QList<IniSection> sections = mqtt::ReadIniFile(path);
    try {
        // Relative file names in [broker] are found next to the configuration file.
        return BridgeConfigFrom(sections, QFileInfo(path).absolutePath());
    } catch (const ConfigError& error) {
        // Errors from the section checks get the path in front; ReadIniFile's own errors are
        // thrown before the try, unchanged.
        throw ConfigError(QStringLiteral("%1: %2").arg(path, QString::fromUtf8(error.what())).toStdString());
    }
}

}  // namespace bridge
