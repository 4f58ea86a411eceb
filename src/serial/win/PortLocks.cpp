// Windows keeps no lock files beside its ports: a port that another program
// holds refuses to open (access denied), which the line reports.

#include "serial/PortLocks.h"

namespace serial {

std::optional<LockHolder> LockFileHolder(const QString&)
{
    return std::nullopt;
}

std::optional<LockHolder> FindLockHolder(const QString&)
{
    return std::nullopt;
}

}  // namespace serial
