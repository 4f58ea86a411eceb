// No simulator publishes ports on Windows, so there are no records to hold.

#include "sys/RecordLock.h"

namespace sys {

RecordHolder HolderOfRecord(const std::string&)
{
    return RecordHolder::None;
}

}  // namespace sys
