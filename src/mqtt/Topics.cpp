#include "mqtt/Topics.h"

#include <QStringList>

namespace mqtt {

std::optional<int> Topics::CommandBoard(const QString& topic) const
{
    const QString prefix = m_root + QLatin1Char('/');
    if (!topic.startsWith(prefix))
        return std::nullopt;
    const QStringList levels = topic.mid(prefix.size()).split(QLatin1Char('/'));
    if (levels.size() != 2 || levels[1] != QLatin1String("command"))
        return std::nullopt;
    bool ok = false;
    const int board = levels[0].toInt(&ok);
    // Only the plain decimal form names a board: "01" is no topic of ours.
    if (!ok || QString::number(board) != levels[0])
        return std::nullopt;
    return board;
}

}  // namespace mqtt
