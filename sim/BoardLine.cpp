/*
 * Routes each decoded command to the simulated boards on one line and gathers what comes back.
 * Take checks that the payload length fits the command's type, hands the command to every board
 * whose address matches (or to all of them for the broadcast address), and collects replies and
 * notes in board order. Advance and the grab calls visit the boards in the order their addresses
 * were given.
 */
#include "sim/BoardLine.h"

#include "protocol/Protocol.h"

#include <sstream>

using namespace protocol;

namespace sim {

BoardLine::BoardLine(const std::vector<int>& addresses, bool withObject)
{
    for (int address : addresses)
        m_boards.emplace_back(address, withObject);
}

BoardLine::BoardLine(const std::vector<int>& addresses, const GripperBehaviour& behaviour)
{
    for (int address : addresses)
        m_boards.emplace_back(address, behaviour);
}

BoardLine::Outcome BoardLine::Take(const DecodedFrame& command)
{
    Outcome outcome;
    const bool broadcast = command.address == BOARD_ID_BROADCAST;
    // A frame with no known type skips this length check and still reaches the addressed boards.
    if (command.type && !command.Fits()) {
        const int needed = command.type->Len();
        std::ostringstream note;
        note << "board " << (broadcast ? std::string("broadcast") : std::to_string(command.address))
             << ": ignored command 0x" << std::hex << int{command.code} << std::dec << " with LEN " << command.len
             << " (it takes LEN " << needed << ")";
        outcome.notes.push_back(note.str());
        return outcome;
    }
    for (BoardModel& board : m_boards) {
        // A board whose address appears twice in the list would answer twice, since each entry is
        // a separate BoardModel.
        if (command.address != board.address() && !broadcast)
            continue;
        std::string note;
        const auto reply = board.Apply(command.code, command.values, &note);
        // The note is still written for a status request, just not kept.
        if (command.code != CMD_READ_STATUS)
            outcome.notes.push_back(note);
        // Boards on one line never answer a broadcast, so as not to talk
        // over each other.
        if (reply && !broadcast)
            outcome.replies.emplace_back(board.address(), *reply);
    }
    return outcome;
}

std::vector<std::string> BoardLine::Advance(double seconds)
{
    std::vector<std::string> notes;
    // Notes come board by board, in the order the addresses were given.
    for (BoardModel& board : m_boards) {
        for (std::string& event : board.Advance(seconds))
            notes.push_back(std::move(event));
    }
    return notes;
}

std::vector<GrabTruth> BoardLine::TakeFinishedGrabs()
{
    std::vector<GrabTruth> finished;
    for (BoardModel& board : m_boards) {
        // Each board hands over its finished grabs only once, so a second call returns only grabs
        // finished since the first.
        for (const GrabTruth& grab : board.TakeFinishedGrabs())
            finished.push_back(grab);
    }
    return finished;
}

void BoardLine::FinishGrabs()
{
    for (BoardModel& board : m_boards)
        board.FinishGrabs();
}

}  // namespace sim
