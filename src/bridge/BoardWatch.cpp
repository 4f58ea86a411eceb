/*
 * Tracks one board's state from reply timing. A reply makes the board answering, a lost line stops
 * the reply watch and makes it lost, and the watch's callback drops only an answering board to
 * silent. Each change goes through Set, so `changed` fires once per real change.
 */
#include "bridge/BoardWatch.h"

namespace bridge {

const char* BoardStateName(BoardState state)
{
    switch (state) {
    case BoardState::Silent:
        return "silent";
    case BoardState::Answering:
        return "answering";
    case BoardState::Lost:
        return "lost";
    }
    // Reached only for a value outside the enum's three cases; it reads as silent.
    return "silent";
}

BoardWatch::BoardWatch(std::function<void(BoardState)> changed)
    : m_changed(std::move(changed)), m_replies([this] {
          if (m_replies.silent() && m_state == BoardState::Answering)
              Set(BoardState::Silent);
      })
{
}

void BoardWatch::Start()
{
    m_replies.Start();
}

void BoardWatch::ReplyCame()
{
    m_replies.ReplyCame();
    Set(BoardState::Answering);
}

void BoardWatch::LineLost()
{
    m_replies.Stop();
    Set(BoardState::Lost);
}

void BoardWatch::Set(BoardState state)
{
    if (m_state == state)
        return;
    m_state = state;
    m_changed(state);
}

}  // namespace bridge
