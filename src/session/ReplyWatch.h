#pragma once
// Tells when the polled board has stopped answering: while the watch runs,
// a second without a valid reply makes it silent, and the next valid reply
// ends that.

#include <QElapsedTimer>
#include <QTimer>

#include <functional>

namespace gripper {

class ReplyWatch {
public:
    // `changed` is called each time the board falls silent or answers again.
    explicit ReplyWatch(std::function<void()> changed);

    // Polling started: the second counts from now.
    void Start();
    // Polling stopped: nothing is awaited, so nothing is silent.
    void Stop();
    // A valid reply came.
    void ReplyCame();

    bool silent() const { return m_silent; }

    static constexpr int kSilenceMs = 1000;

private:
    void Check();
    void SetSilent(bool silent);

    std::function<void()> m_changed;
    // Looks once the second since the last reply would be up: a reply costs
    // only a restart of the clock, however many come.
    QTimer m_check;
    QElapsedTimer m_sinceReply;
    bool m_silent = false;
};

}  // namespace gripper
