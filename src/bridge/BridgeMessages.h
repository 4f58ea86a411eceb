#pragma once
// The JSON the bridge publishes: a board's status, a command's result, and
// a line's refusal of a frame.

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

// {"frame":"EB 90 01 03 10 ..","sent":false,"error":..}: a frame sent to a
// line and refused.
QByteArray FrameRefusalJson(const QByteArray& frame, const QString& error);

}  // namespace bridge
