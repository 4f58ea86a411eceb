/*
 * Builds the compact JSON the bridge publishes: a board's status stamped with the UTC time its
 * reply was read, a command's result keyed by its id, and a line's refusal carrying the refused
 * frame as spaced upper-case hex.
 */
#include "bridge/BridgeMessages.h"

#include "record/UtcTime.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace bridge {

QByteArray StatusJson(std::int64_t msSinceEpoch, const protocol::GripperStatus& status)
{
    const QJsonObject object{
        {QStringLiteral("time"), QString::fromStdString(record::UtcStamp(msSinceEpoch))},
        {QStringLiteral("opening"), status.opening},
        {QStringLiteral("strain"), status.strain},
        {QStringLiteral("threshold"), status.strainThreshold},
    };
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

QByteArray ResultJson(const QJsonValue& id, const QString& error)
{
    // "sent" is true exactly when there is no error, and "error" is added only then.
    QJsonObject object{{QStringLiteral("id"), id}, {QStringLiteral("sent"), error.isEmpty()}};
    if (!error.isEmpty())
        object.insert(QStringLiteral("error"), error);
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

QByteArray FrameRefusalJson(const QByteArray& frame, const QString& error)
{
    // toHex(' ') then toUpper turns bytes 0xEB 0x90 into "EB 90".
    const QJsonObject object{{QStringLiteral("frame"), QString::fromLatin1(frame.toHex(' ').toUpper())},
                             {QStringLiteral("sent"), false},
                             {QStringLiteral("error"), error}};
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

}  // namespace bridge
