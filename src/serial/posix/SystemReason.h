#pragma once
// The system's words for an error number, as its locale spells them.

#include <QString>

#include <cerrno>
#include <cstring>

namespace serial {

inline QString SystemReason(int error = errno)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

}  // namespace serial
