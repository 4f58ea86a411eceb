#pragma once
// The bridge's topics, fixed so that subscribers and ACLs can rely on them:
//   varnex/<station>/state              retained: online / offline (the last will)
//   varnex/<station>/<board>/status     one JSON object a status reply
//   varnex/<station>/<board>/state      retained: answering / silent / lost
//   varnex/<station>/<board>/command    JSON commands to the board
//   varnex/<station>/<board>/result     what became of each command

#include <QString>

#include <optional>

namespace mqtt {

class Topics {
public:
    explicit Topics(const QString& station) : m_root(QStringLiteral("varnex/") + station) {}

    QString stationState() const { return m_root + QStringLiteral("/state"); }
    QString status(int board) const { return Board(board, "status"); }
    QString boardState(int board) const { return Board(board, "state"); }
    QString command(int board) const { return Board(board, "command"); }
    QString result(int board) const { return Board(board, "result"); }
    // Every board's command topic, to subscribe to.
    QString anyCommand() const { return m_root + QStringLiteral("/+/command"); }

    // The board a command topic names; none for any other topic.
    std::optional<int> CommandBoard(const QString& topic) const;

private:
    QString Board(int board, const char* leaf) const
    {
        return QStringLiteral("%1/%2/%3").arg(m_root).arg(board).arg(QLatin1String(leaf));
    }

    QString m_root;
};

}  // namespace mqtt
