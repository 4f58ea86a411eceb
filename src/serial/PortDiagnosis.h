#pragma once
// Why a device could not be opened, or why an open port went away, read
// from what the serial port reported and from the device node itself.

#include "serial/PortProblem.h"

#include <QSerialPort>
#include <QString>

namespace serial {

// `device` as asked for, `target` the real device path that was opened,
// `error` and `reason` what QSerialPort reported.
PortProblem DiagnoseOpenFailure(const QString& device, const QString& target, QSerialPort::SerialPortError error,
                                const QString& reason);

// The open port on `target` failed for good with `reason`.
PortProblem DiagnoseLoss(const QString& device, const QString& target, const QString& reason);

}  // namespace serial
