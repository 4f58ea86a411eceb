#include "ctl/TimeStamp.h"

#include <cstdio>
#include <ctime>

namespace ctl {

std::string FormatTime(OutputFormat format, std::chrono::system_clock::time_point when)
{
    const auto sinceEpoch = when.time_since_epoch();
    const std::time_t seconds = std::chrono::duration_cast<std::chrono::seconds>(sinceEpoch).count();
    const int millis = static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(sinceEpoch).count()
                                        % 1000);
    std::tm parts{};
    char text[64];
    if (format == OutputFormat::Text) {
        ::localtime_r(&seconds, &parts);
        std::snprintf(text, sizeof text, "%02d:%02d:%02d.%03d", parts.tm_hour, parts.tm_min, parts.tm_sec, millis);
    } else {
        ::gmtime_r(&seconds, &parts);
        std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", parts.tm_year + 1900, parts.tm_mon + 1,
                      parts.tm_mday, parts.tm_hour, parts.tm_min, parts.tm_sec, millis);
    }
    return text;
}

double MillisecondsSince(SteadyClock::time_point start, SteadyClock::time_point when)
{
    return std::chrono::duration<double, std::milli>(when - start).count();
}

}  // namespace ctl
