/*
 * Paces frames: Send waits out the frame gap after the previous send only when Receive has
 * returned no bytes since then, and the first Send never waits.
 */
#include "ctl/SerialLine.h"

#include "protocol/LineConstants.h"

#include <thread>

namespace ctl {

namespace {

constexpr auto kFrameGap = std::chrono::milliseconds(protocol::kFrameGapMs);

}  // namespace

void SerialLine::Send(const std::vector<std::uint8_t>& frame)
{
    if (m_lastSend && !m_heardSinceSend)
        std::this_thread::sleep_until(*m_lastSend + kFrameGap);
    Put(frame);
    m_lastSend = SteadyClock::now();
    // Receive sets this again once it returns any bytes.
    m_heardSinceSend = false;
}

QByteArray SerialLine::Receive(SteadyClock::time_point deadline)
{
    QByteArray bytes = Take(deadline);
    if (!bytes.isEmpty())
        m_heardSinceSend = true;
    return bytes;
}

}  // namespace ctl
