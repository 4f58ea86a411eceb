/*
 * Turns a topic of this station back into the board or line it names, by cutting off the station's
 * root and checking how many levels remain and what their fixed words are.
 */
#include "mqtt/Topics.h"

#include <QStringList>

namespace mqtt {

namespace {

// The number `level` stands for; only the plain decimal form names one:
// "01" is no topic of ours.
std::optional<int> NumberLevel(const QString& level)
{
    bool ok = false;
    const int number = level.toInt(&ok);
    // Converting back to decimal refuses "01", which toInt reads as 1; "-1" still passes.
    if (!ok || QString::number(number) != level)
        return std::nullopt;
    return number;
}

}  // namespace

std::optional<int> Topics::CommandBoard(const QString& topic) const
{
    const QStringList levels = Levels(topic);
    // For "varnex/s/3/command" the levels are "3" and "command", which gives board 3.
    if (levels.size() != 2 || levels[1] != QLatin1String("command"))
        return std::nullopt;
    return NumberLevel(levels[0]);
}

std::optional<int> Topics::TxLine(const QString& topic) const
{
    const QStringList levels = Levels(topic);
    if (levels.size() != 3 || levels[0] != QLatin1String("line") || levels[2] != QLatin1String("tx"))
        return std::nullopt;
    return NumberLevel(levels[1]);
}

QStringList Topics::Levels(const QString& topic) const
{
    const QString prefix = m_root + QLatin1Char('/');
    // The slash keeps station "a" from claiming "varnex/ab/..." topics; the empty list fails every
    // size check of the callers.
    if (!topic.startsWith(prefix))
        return {};
    return topic.mid(prefix.size()).split(QLatin1Char('/'));
}

}  // namespace mqtt
