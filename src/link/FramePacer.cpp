/*
 * Paces frames onto the line as the header describes. Send writes at once or queues; a single-shot
 * precise timer runs WriteNext, which writes one frame and schedules the next. Answered and the
 * time since the last write decide when the line counts as quiet, and Drop clears the queue and
 * that time together.
 */
#include "link/FramePacer.h"

#include "protocol/LineConstants.h"
#include "protocol/Protocol.h"
#include "serial/CommError.h"

#include <algorithm>

namespace gripper {
namespace {

// The frame gap converted from milliseconds to nanoseconds, the unit QElapsedTimer reports.
constexpr qint64 kGapNs = qint64{protocol::kFrameGapMs} * 1000 * 1000;
constexpr int kCodeIndex = 4;  // header, address, LEN, then the command

bool IsEmergencyStop(const QByteArray& frame)
{
    // The size check keeps a frame too short to hold a command from being read past its end.
    return frame.size() > kCodeIndex && static_cast<std::uint8_t>(frame[kCodeIndex]) == protocol::CMD_ESTOP;
}

}  // namespace

FramePacer::FramePacer(Writer write, QObject* parent) : QObject(parent), m_write(std::move(write))
{
    m_gapTimer.setSingleShot(true);
    m_gapTimer.setTimerType(Qt::PreciseTimer);
    connect(&m_gapTimer, &QTimer::timeout, this, &FramePacer::WriteNext);
}

void FramePacer::Send(const QByteArray& frame)
{
    if (m_waiting.empty() && LineQuiet()) {
        Write(frame);
        return;
    }
    if (IsEmergencyStop(frame))
        m_waiting.insert(std::find_if_not(m_waiting.begin(), m_waiting.end(), IsEmergencyStop), frame);
    else
        m_waiting.push_back(frame);
    ScheduleNext();
}

void FramePacer::Answered()
{
    m_answered = true;
    if (!m_waiting.empty()) {
        m_gapTimer.stop();
        // Restarted at zero so the next frame goes on a coming turn of the event loop instead of
        // waiting out the gap.
        m_gapTimer.start(0);
    }
}

void FramePacer::Drop()
{
    m_waiting.clear();
    m_gapTimer.stop();
    // With no last time, the first frame after a reopen goes at once.
    m_sinceLastFrame.invalidate();
}

bool FramePacer::LineQuiet() const
{
    return !m_sinceLastFrame.isValid() || m_answered || m_sinceLastFrame.nsecsElapsed() >= kGapNs;
}

void FramePacer::Write(const QByteArray& frame)
{
    m_write(frame);
    m_sinceLastFrame.start();
    m_answered = false;
}

// A line that refuses a waiting frame refuses those behind it too: they are
// dropped, and the port's own report (lost, closed) tells the operator.
void FramePacer::WriteNext()
{
    if (m_waiting.empty())
        return;
    // The frame stays at the front until the line is quiet.
    if (!LineQuiet()) {
        ScheduleNext();
        return;
    }
    const QByteArray frame = m_waiting.front();
    m_waiting.pop_front();
    try {
        Write(frame);
    } catch (const serial::CommError&) {
        Drop();
        return;
    }
    ScheduleNext();
}

void FramePacer::ScheduleNext()
{
    if (m_waiting.empty() || m_gapTimer.isActive())
        return;
    const qint64 leftNs = LineQuiet() ? 0 : kGapNs - m_sinceLastFrame.nsecsElapsed();
    // Rounds up to whole milliseconds so the timer never fires before the gap ends: 1.2 ms left
    // becomes 2 ms.
    m_gapTimer.start(static_cast<int>(std::max<qint64>(0, (leftNs + 999999) / 1000000)));
}

}  // namespace gripper
