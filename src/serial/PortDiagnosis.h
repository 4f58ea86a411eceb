#pragma once
// Why a device could not be opened, or why an open port went away, read
// from what the system reported and from the device node itself.

#include "serial/PortProblem.h"

#include <QString>

#include <optional>

namespace serial {

// `device` as asked for, `target` the real device path that was opened,
// `error` the system's error number.
PortProblem DiagnoseOpenFailure(const QString& device, const QString& target, int error);

// A lock on `target` that a live program other than this one holds: the
// device is that program's, and must not be opened.
std::optional<PortProblem> DiagnoseLock(const QString& device, const QString& target);

// The open port on `target` failed for good with `reason`.
PortProblem DiagnoseLoss(const QString& device, const QString& target, const QString& reason);

}  // namespace serial
