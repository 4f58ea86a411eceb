// No simulator publishes ports on Windows, so there are no records to hold.

#include "serial/RecordLock.h"

namespace serial {

RecordHolder HolderOfRecord(const std::string&)
{
    return RecordHolder::None;
}

}  // namespace serial
