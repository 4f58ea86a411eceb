/*
 * Runs one single-shot timer against an elapsed clock: a reply only restarts the clock, and the
 * timer, when it fires, either declares silence or waits out the time still left.
 */
#include "session/ReplyWatch.h"

#include <utility>

namespace gripper {

ReplyWatch::ReplyWatch(std::function<void()> changed) : m_changed(std::move(changed))
{
    m_check.setSingleShot(true);
    QObject::connect(&m_check, &QTimer::timeout, [this] { Check(); });
}

void ReplyWatch::Start()
{
    m_sinceReply.start();
    m_check.start(kSilenceMs);
    SetSilent(false);
}

void ReplyWatch::Stop()
{
    m_check.stop();
    SetSilent(false);
}

void ReplyWatch::ReplyCame()
{
    m_sinceReply.start();
    if (m_silent) {
        m_check.start(kSilenceMs);
        SetSilent(false);
    }
}

void ReplyWatch::Check()
{
    const qint64 waited = m_sinceReply.elapsed();
    // Example: a reply 400 ms after Start makes the check at 1000 ms find 600 ms waited, so it
    // waits 400 ms more.
    if (waited >= kSilenceMs)
        SetSilent(true);
    else
        m_check.start(static_cast<int>(kSilenceMs - waited));
}

void ReplyWatch::SetSilent(bool silent)
{
    if (m_silent == silent)
        return;
    m_silent = silent;
    m_changed();
}

}  // namespace gripper
