/*
 * Tallies what happens on the link and renders the tallies as one status line; the time of the
 * last decoded reply is kept so that Text can show its age.
 */
#include "trend/LinkCounters.h"

namespace trend {

namespace {

// Under a minute shows tenths of a second; beyond that, whole seconds are truncated. For example,
// 75.4 gives 1 分 15 秒前 and 3725 gives 1 小时 2 分前.
QString Since(double seconds)
{
    if (seconds < 60)
        return QStringLiteral("%1 秒前").arg(seconds, 0, 'f', 1);
    const qint64 whole = static_cast<qint64>(seconds);
    if (whole < 3600)
        return QStringLiteral("%1 分 %2 秒前").arg(whole / 60).arg(whole % 60);
    return QStringLiteral("%1 小时 %2 分前").arg(whole / 3600).arg(whole % 3600 / 60);
}

}  // namespace

void LinkCounters::Reset()
{
    *this = LinkCounters();
}

void LinkCounters::AddDecoded(double t)
{
    ++m_decoded;
    m_lastDecoded = t;
}

QString LinkCounters::Text(double now) const
{
    // A `now` earlier than the last decode is shown as zero, not as a negative age.
    const QString last = m_lastDecoded ? Since(qMax(0.0, now - *m_lastDecoded)) : QStringLiteral("尚无");
    return QStringLiteral("已解码 %1 帧　丢弃：校验错 %2，数值越界 %3，其他地址 %4，过长 %5　接收 %6 字节　发送 %7 字节　"
                          "上次解码：%8")
        .arg(m_decoded)
        .arg(m_badChecksum)
        .arg(m_impossibleValue)
        .arg(m_foreignAddress)
        .arg(m_overlong)
        .arg(m_received)
        .arg(m_sent)
        .arg(last);
}

}  // namespace trend
