#include "ctl/StatusRecord.h"

namespace ctl {

Record StatusRecord(OutputFormat format, const Reply& reply, std::optional<double> elapsedMs)
{
    const auto& status = std::get<protocol::GripperStatus>(reply.values);
    Record record{{"time", FormatTime(format, reply.arrivedWall), false}};
    if (elapsedMs && format != OutputFormat::Text)
        record.push_back({"elapsed_ms", *elapsedMs});
    record.push_back({"opening", static_cast<long long>(status.opening)});
    record.push_back({"strain", static_cast<long long>(status.strain)});
    record.push_back({"strain_threshold", static_cast<long long>(status.strainThreshold)});
    return record;
}

}  // namespace ctl
