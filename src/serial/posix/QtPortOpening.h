#pragma once
// Opening a device through QSerialPort as every program here does on Linux:
// the real device behind a link, another program's lock honoured first, a
// refusal told in the system's terms.

#include "serial/LineSettings.h"
#include "serial/PortProblem.h"

#include <QSerialPort>
#include <QString>

#include <optional>

namespace serial {

// Opens the real device behind `device` (which may be a link) and sets
// `target` to it; std::nullopt when it is open, else why not.
std::optional<PortProblem> OpenThroughQt(QSerialPort& port, const QString& device, QString* target);

// Sets up the open line without flow control; the system's reason when it
// refuses.
std::optional<QString> ApplyLineSettings(QSerialPort& port, const LineSettings& settings);

}  // namespace serial
