#pragma once
// Wall-clock times for the recording files, ISO 8601 UTC with milliseconds
// and a Z ("2026-12-16T02:11:12.345Z", as varnexctl writes them), derived
// from the monotonic clock the rest of the trend runs on, so that every
// line of a recording agrees with its neighbours even if the system clock
// is set meanwhile.

#include <QByteArray>
#include <QtGlobal>

class WallClockStamp {
public:
    // The wall clock read `wallMs` (milliseconds since the epoch) when the
    // monotonic clock read `monotonic` seconds.
    WallClockStamp(qint64 wallMs, double monotonic);

    QByteArray Format(double monotonic);

private:
    qint64 m_wallMs;
    double m_monotonic;
    // Formatting the date costs far more than the milliseconds: it is done
    // once a second.
    qint64 m_cachedSecond = -1;
    QByteArray m_cachedPrefix;
};
