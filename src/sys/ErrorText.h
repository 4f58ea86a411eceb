#pragma once
// The system's own words for one of its error codes.

#include <QString>

namespace sys {

// An error code as the system reports it: errno on POSIX systems,
// GetLastError() on Windows.
using ErrorCode = unsigned long;

// The system's words for `error`, as its locale spells them.
QString ErrorText(ErrorCode error);

}  // namespace sys
