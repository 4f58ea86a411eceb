/*
 * Formats times for output and turns steady-clock spans into milliseconds, both for printing and
 * for the system's waits.
 */
#include "ctl/TimeStamp.h"

#include <algorithm>

#include "record/UtcTime.h"

#include <QDateTime>

#include <limits>

namespace ctl {

namespace {

// "14:03:07.125" in local time. Working out the local time costs far more
// than the milliseconds: it is done once a second.
std::string LocalTimeOfDay(qint64 ms)
{
    // The lowest qint64 matches no real second, so the first call on each thread formats its
    // prefix.
    thread_local qint64 cachedSecond = std::numeric_limits<qint64>::min();
    thread_local std::string cachedPrefix;
    // Rounds down for times before 1970 too: ms -1 gives second -1 and millis 999, not second 0
    // and millis -1.
    const qint64 second = ms >= 0 ? ms / 1000 : (ms - 999) / 1000;
    if (second != cachedSecond) {
        cachedSecond = second;
        cachedPrefix = QDateTime::fromSecsSinceEpoch(second).toString(QStringLiteral("HH:mm:ss.")).toStdString();
    }
    // The floor above keeps this within 0 to 999, so three digits always print it: 7 gives "007".
    const int millis = static_cast<int>(ms - second * 1000);
    std::string text = cachedPrefix;
    text += char('0' + millis / 100);
    text += char('0' + millis / 10 % 10);
    text += char('0' + millis % 10);
    return text;
}

}  // namespace

std::string FormatTime(OutputFormat format, std::chrono::system_clock::time_point when)
{
    const qint64 ms = std::chrono::duration_cast<std::chrono::milliseconds>(when.time_since_epoch()).count();
    return format == OutputFormat::Text ? LocalTimeOfDay(ms) : record::UtcStamp(ms);
}

double MillisecondsSince(SteadyClock::time_point start, SteadyClock::time_point when)
{
    return std::chrono::duration<double, std::milli>(when - start).count();
}

int MillisecondsUntil(SteadyClock::time_point deadline)
{
    constexpr long long kDayMs = 24LL * 3600 * 1000;
    // Rounded up so the wait never ends before the deadline: 0.3 ms left gives 1, not 0.
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - SteadyClock::now()).count();
    // The cap of a day keeps the count within int.
    return left < 0 ? 0 : static_cast<int>(std::min<long long>(left, kDayMs));
}

}  // namespace ctl
