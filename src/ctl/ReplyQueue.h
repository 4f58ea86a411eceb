#pragma once
// Replies from the board as they come off the link, kept in arrival order
// until a command asks for them.

#include "ctl/LineWait.h"
#include "ctl/TimeStamp.h"
#include "protocol/ReplyStream.h"
#include "session/Session.h"

#include <QObject>

#include <chrono>
#include <cstdint>
#include <deque>
#include <initializer_list>
#include <optional>

namespace ctl {

struct Reply : protocol::Reply {
    SteadyClock::time_point arrived;
    std::chrono::system_clock::time_point arrivedWall;
};

class ReplyQueue final : public QObject {
    Q_OBJECT

public:
    // The replies the session decodes: from the address in use, each of a
    // length the protocol's replies have (their frames are not kept).
    ReplyQueue(gripper::Session& session, LineWait& wait);
    // Every reply of any address whose checksum matches, up to `longestLen`,
    // frames and all, as raw sends for firmware work want them.
    ReplyQueue(gripper::Link& link, LineWait& wait, int longestLen);

    // The next reply, or none by the deadline. Throws as LineWait::Until.
    std::optional<Reply> Next(SteadyClock::time_point deadline);

    // The next one whose code is one of `codes` and whose values decode;
    // others are passed over.
    std::optional<Reply> NextOf(std::initializer_list<std::uint8_t> codes, SteadyClock::time_point deadline);

private:
    void Add(protocol::Reply reply);

    LineWait& m_wait;
    protocol::ReplyStream m_anyBoard;  // raw sends only
    std::deque<Reply> m_ready;  // received, not yet asked for
};

}  // namespace ctl
