#pragma once
// Whether this user may read and write a device, and when not, whether
// joining the device's group would let them.

#include "serial/PortProblem.h"

#include <QString>

#include <optional>

namespace serial {

struct PermissionDenial {
    PortProblem::Kind kind = PortProblem::Kind::NotAccessible;  // NoPermission or NotAccessible
    QString group;  // the device's group
};

// Why this user may not use the device at `target`; std::nullopt when the
// system does not deny it to them (another cause refused the opening).
std::optional<PermissionDenial> DiagnosePermission(const QString& target);

}  // namespace serial
