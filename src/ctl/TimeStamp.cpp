#include "ctl/TimeStamp.h"

#include "record/UtcTime.h"

#include <QDateTime>

namespace ctl {

std::string FormatTime(OutputFormat format, std::chrono::system_clock::time_point when)
{
    const qint64 ms = std::chrono::duration_cast<std::chrono::milliseconds>(when.time_since_epoch()).count();
    if (format != OutputFormat::Text)
        return record::UtcStamp(ms);
    return QDateTime::fromMSecsSinceEpoch(ms).time().toString(QStringLiteral("HH:mm:ss.zzz")).toStdString();
}

double MillisecondsSince(SteadyClock::time_point start, SteadyClock::time_point when)
{
    return std::chrono::duration<double, std::milli>(when - start).count();
}

}  // namespace ctl
