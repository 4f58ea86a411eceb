#pragma once
// Paces frames onto the line without holding up the caller: a frame goes at
// once when the line has been quiet for the frame gap since the last frame,
// or the board has answered since then (a reply means it has taken the last
// frame, so waiting longer gains nothing); otherwise it waits in a queue
// that a timer empties one frame a gap. An emergency stop goes ahead of
// every frame still waiting (behind stops waiting before it).

#include <QByteArray>
#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include <deque>
#include <functional>

namespace gripper {

class FramePacer final : public QObject {
    Q_OBJECT

public:
    // `write` puts one frame on the line; what it throws from a frame sent
    // at once reaches the caller of Send.
    using Writer = std::function<void(const QByteArray&)>;
    explicit FramePacer(Writer write, QObject* parent = nullptr);

    void Send(const QByteArray& frame);
    // The board answered: the next frame need not wait out the gap.
    void Answered();
    // Forgets the waiting frames and the last frame's time: a port that was
    // closed or lost sends nothing that was meant for it.
    void Drop();
    int waiting() const { return static_cast<int>(m_waiting.size()); }

private:
    bool LineQuiet() const;
    void Write(const QByteArray& frame);
    void WriteNext();
    void ScheduleNext();

    Writer m_write;
    std::deque<QByteArray> m_waiting;
    QElapsedTimer m_sinceLastFrame;  // invalid before the first frame
    bool m_answered = false;  // a reply came after the last frame left
    QTimer m_gapTimer;
};

}  // namespace gripper
