/*
 * Turns a status reply into one record: the arrival time, then elapsed milliseconds outside text,
 * then each status cell in StatusCells order.
 */
#include "ctl/StatusRecord.h"

#include "record/StatusColumns.h"

namespace ctl {

Record StatusRecord(OutputFormat format, const Reply& reply, std::optional<double> elapsedMs)
{
    // std::get throws std::bad_variant_access unless the reply holds a GripperStatus.
    const auto& status = std::get<protocol::GripperStatus>(reply.values);
    Record fields{{"time", FormatTime(format, reply.arrivedWall), false}};
    if (elapsedMs && format != OutputFormat::Text)
        fields.push_back({"elapsed_ms", *elapsedMs});
    for (const record::StatusCell& cell : record::StatusCells(status))
        fields.push_back({cell.column, cell.value});
    return fields;
}

}  // namespace ctl
