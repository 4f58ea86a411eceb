/*
 * Schedule starts a one-shot timer for whatever remains of the frame since Done last ran; Done
 * stops that timer and starts the frame count again.
 */
#include "console/FrameThrottle.h"

#include <algorithm>

namespace console {

FrameThrottle::FrameThrottle(std::function<void()> due)
{
    m_timer.setSingleShot(true);
    QObject::connect(&m_timer, &QTimer::timeout, std::move(due));
}

void FrameThrottle::Schedule()
{
    if (m_timer.isActive())
        return;
    const qint64 sinceDone = m_sinceDone.isValid() ? m_sinceDone.elapsed() : kFrameMs;
    m_timer.start(static_cast<int>(std::max<qint64>(0, kFrameMs - sinceDone)));
}

void FrameThrottle::Done()
{
    m_timer.stop();
    m_sinceDone.start();
}

}  // namespace console
