/*
 * Adds a reading's offset from the reference monotonic time to the reference wall time, then
 * builds the stamp from a date prefix cached per second and three millisecond digits.
 */
#include "trend/WallClockStamp.h"

#include <QDateTime>

#include <cmath>

WallClockStamp::WallClockStamp(qint64 wallMs, double monotonic) : m_wallMs(wallMs), m_monotonic(monotonic)
{
}

QByteArray WallClockStamp::Format(double monotonic)
{
    const qint64 ms = m_wallMs + std::llround((monotonic - m_monotonic) * 1000);
    const qint64 second = ms / 1000;  // wall times after 1970 only: no negative division
    if (second != m_cachedSecond) {
        m_cachedSecond = second;
        m_cachedPrefix = QDateTime::fromSecsSinceEpoch(second, Qt::UTC).toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.")).toLatin1();
    }
    const int millis = static_cast<int>(ms % 1000);
    QByteArray out = m_cachedPrefix;
    // For example, millis 250 appends '2', '5' and '0', then the Z.
    out.append(char('0' + millis / 100)).append(char('0' + millis / 10 % 10)).append(char('0' + millis % 10)).append('Z');
    return out;
}
