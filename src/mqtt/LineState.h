#pragma once
// A bridged line as its retained state topic tells those who would work it
// from afar: open or lost, whether the station takes commands, and the
// boards on it. As JSON: {"state":"open","commands":true,"boards":[1,2]}.

#include <QByteArray>

#include <optional>
#include <vector>

namespace mqtt {

struct LineState {
    bool open = false;  // "open", or "lost" while the port is away
    bool commands = false;
    std::vector<int> boards;
};

QByteArray LineStateJson(const LineState& state);
// None for a payload that is no line state.
std::optional<LineState> ReadLineState(const QByteArray& payload);

}  // namespace mqtt
