/*
 * Uses strerror's text, decoded from the local 8-bit encoding.
 */
#include "sys/ErrorText.h"

#include <cstring>

namespace sys {

QString ErrorText(ErrorCode error)
{
    return QString::fromLocal8Bit(std::strerror(static_cast<int>(error)));
}

}  // namespace sys
