#pragma once
// The bridge's topics, fixed so that subscribers and ACLs can rely on them:
//   varnex/<station>/state              retained: online / offline (the last will)
//   varnex/<station>/<board>/status     one JSON object a status reply
//   varnex/<station>/<board>/state      retained: answering / silent / lost
//   varnex/<station>/<board>/command    JSON commands to the board
//   varnex/<station>/<board>/result     what became of each command
//   varnex/<station>/<board>/test       retained: the board's last grip-test record
//   varnex/<station>/line/<n>/state     retained: the line for remote use (LineState)
//   varnex/<station>/line/<n>/rx        the bytes the line received, as they came
//   varnex/<station>/line/<n>/tx        command frames to put on the line
//   varnex/<station>/line/<n>/result    frames refused, and why

#include <QString>
#include <QStringList>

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

    QString lineState(int line) const { return Line(line, "state"); }
    QString lineRx(int line) const { return Line(line, "rx"); }
    QString lineTx(int line) const { return Line(line, "tx"); }
    QString lineResult(int line) const { return Line(line, "result"); }
    // Every line's frames to send, to subscribe to.
    QString anyLineTx() const { return m_root + QStringLiteral("/line/+/tx"); }

    // The board a command topic names; none for any other topic.
    std::optional<int> CommandBoard(const QString& topic) const;
    // The line a line's tx topic names; none for any other topic.
    std::optional<int> TxLine(const QString& topic) const;

    QString test(int board) const { return Board(board, "test"); }

private:
    QString Board(int board, const char* leaf) const
    {
        return QStringLiteral("%1/%2/%3").arg(m_root).arg(board).arg(QLatin1String(leaf));
    }
    // The levels of `topic` below the station's; none for another station's.
    QStringList Levels(const QString& topic) const;
    QString Line(int line, const char* leaf) const
    {
        return QStringLiteral("%1/line/%2/%3").arg(m_root).arg(line).arg(QLatin1String(leaf));
    }

    QString m_root;
};

}  // namespace mqtt
