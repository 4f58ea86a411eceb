#pragma once
// What a board on a bridged line is doing, as its retained state topic says:
// answering its status requests, silent (no valid reply for a second while
// polled, or none yet), or lost with its line.

#include "session/ReplyWatch.h"

#include <functional>

namespace bridge {

enum class BoardState { Silent, Answering, Lost };

const char* BoardStateName(BoardState state);

class BoardWatch {
public:
    // `changed` is called with each new state.
    explicit BoardWatch(std::function<void(BoardState)> changed);

    BoardState state() const { return m_state; }

    // Polling runs on the line: a second without a reply from now on makes
    // the board silent. A lost board stays lost until it answers.
    void Start();
    void ReplyCame();
    // The line's port went away: nothing is awaited until it is back.
    void LineLost();

private:
    void Set(BoardState state);

    std::function<void(BoardState)> m_changed;
    BoardState m_state = BoardState::Silent;
    gripper::ReplyWatch m_replies;
};

}  // namespace bridge
