/*
 * Writes a LineState as compact JSON and reads one back. A payload is refused when its state is
 * not "open" or "lost", its commands is not a boolean, or its boards is not an array of numbers.
 */
#include "mqtt/LineState.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace mqtt {

QByteArray LineStateJson(const LineState& state)
{
    QJsonArray boards;
    for (int board : state.boards)
        boards.append(board);
    const QJsonObject object{{QStringLiteral("state"), state.open ? QStringLiteral("open") : QStringLiteral("lost")},
                             {QStringLiteral("commands"), state.commands},
                             {QStringLiteral("boards"), boards}};
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

std::optional<LineState> ReadLineState(const QByteArray& payload)
{
    // Text that is not a JSON object yields an empty object here, which the check below then
    // refuses because state is empty.
    const QJsonObject object = QJsonDocument::fromJson(payload).object();
    const QString state = object.value(QStringLiteral("state")).toString();
    const QJsonValue commands = object.value(QStringLiteral("commands"));
    const QJsonValue boards = object.value(QStringLiteral("boards"));
    if ((state != QLatin1String("open") && state != QLatin1String("lost")) || !commands.isBool() || !boards.isArray())
        return std::nullopt;
    LineState read;
    read.open = state == QLatin1String("open");
    read.commands = commands.toBool();
    for (const QJsonValue& board : boards.toArray()) {
        // A single non-numeric board refuses the whole payload.
        if (!board.isDouble())
            return std::nullopt;
        read.boards.push_back(board.toInt());
    }
    return read;
}

}  // namespace mqtt
