/*
 * Pairs each status value with its column name in the recording's column order.
 */
#include "record/StatusColumns.h"

namespace record {

std::array<StatusCell, 3> StatusCells(const protocol::GripperStatus& status)
{
    return {{{"opening", status.opening}, {"strain", status.strain}, {"strain_threshold", status.strainThreshold}}};
}

}  // namespace record
