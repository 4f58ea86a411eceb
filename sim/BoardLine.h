#pragma once
// The simulated boards on one line and the commands they hear: each command
// goes to the board it addresses, or to every board for the broadcast
// address. A frame whose payload does not fit its code is ignored, as a
// board ignores a frame it cannot use.

#include "protocol/PayloadField.h"
#include "sim/BoardModel.h"

#include <string>
#include <utility>
#include <vector>

namespace sim {

class BoardLine {
public:
    struct Outcome {
        std::vector<std::pair<int, BoardReply>> replies;  // address and reply, in the order to send
        std::vector<std::string> notes;              // lines telling what happened
    };

    BoardLine(const std::vector<int>& addresses, bool withObject);
    BoardLine(const std::vector<int>& addresses, const GripperBehaviour& behaviour);

    // Carries out one command. Status requests, which a console sends five
    // times a second, leave no note.
    Outcome Take(const protocol::DecodedFrame& command);
    // Moves every jaw on by `seconds`; returns the lines worth telling.
    std::vector<std::string> Advance(double seconds);

    // The grabs whose story is told, of every board; `FinishGrabs` ends the
    // ones under way.
    std::vector<GrabTruth> TakeFinishedGrabs();
    void FinishGrabs();

    const std::vector<BoardModel>& boards() const { return m_boards; }

private:
    std::vector<BoardModel> m_boards;
};

}  // namespace sim
