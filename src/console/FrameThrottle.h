#pragma once
// Paces work that is asked for far more often than the screen can show it:
// at most once a display frame, and at the next turn of the event loop after
// a quiet spell.

#include <QElapsedTimer>
#include <QTimer>

#include <functional>

namespace console {

class FrameThrottle {
public:
    static constexpr qint64 kFrameMs = 16;

    explicit FrameThrottle(std::function<void()> due);

    // A frame or more has passed since the work last ran.
    bool IsQuiet() const { return !m_sinceDone.isValid() || m_sinceDone.elapsed() >= kFrameMs; }
    // The work is scheduled and has not run yet.
    bool IsPending() const { return m_timer.isActive(); }
    // Has the work run when its frame comes; asking again meanwhile adds nothing.
    void Schedule();
    // The work runs now: what was scheduled is off, and the next frame
    // counts from here.
    void Done();

private:
    QTimer m_timer;
    QElapsedTimer m_sinceDone;
};

}  // namespace console
