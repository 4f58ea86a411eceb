#pragma once
// The JSON the bridge publishes: a board's status and a command's result.

#include "protocol/ResponseDecoder.h"

#include <QByteArray>
#include <QJsonValue>
#include <QString>

#include <cstdint>

namespace bridge {

// {"time":"2026-12-16T02:11:12.345Z","opening":..,"strain":..,"threshold":..}
// with `msSinceEpoch` the time the reply was read.
QByteArray StatusJson(std::int64_t msSinceEpoch, const protocol::GripperStatus& status);

// {"id":..,"sent":true}, or with "sent":false the "error" that refused it.
QByteArray ResultJson(const QJsonValue& id, const QString& error);

}  // namespace bridge
