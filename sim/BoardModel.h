#pragma once
// One simulated gripper controller board: a jaw that moves toward its
// target at a rate set by the commanded speed, inside the stored limits; a
// simulated part between the jaws that a grab closes on until the strain
// reaches the force threshold (without it, a grab closes to the MIN limit and
// the strain stays at zero). How the part is met from grab to grab, and the
// faults played, follow its GripperBehaviour; what really happened in each
// grab is kept as a GrabTruth.

#include "protocol/LineConstants.h"
#include "sim/GrabTruth.h"
#include "sim/GripperBehaviour.h"
#include "sim/Scatter.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace sim {

// A reply as the board means it, before it is framed: its code and values.
struct BoardReply {
    std::uint8_t code;
    std::vector<int> values;
};

class BoardModel {
public:
    explicit BoardModel(int address, bool withObject = true);
    BoardModel(int address, const GripperBehaviour& behaviour);

    int address() const { return m_address; }

    // Carries out one command, its payload as the command table reads it;
    // returns the reply the board sends, if any, and a line telling what
    // happened in `note`.
    std::optional<BoardReply> Apply(std::uint8_t code, const std::vector<int>& payload, std::string* note);

    // Moves the jaw on by `seconds` of real time; returns the lines worth
    // telling (the part met, the threshold reached, a limit, a slip).
    std::vector<std::string> Advance(double seconds);

    // The grabs whose story is told: released to MAX, or followed by another
    // grab. `FinishGrabs` ends the story of the grab under way too.
    std::vector<GrabTruth> TakeFinishedGrabs();
    void FinishGrabs();

    int opening() const { return static_cast<int>(m_opening); }
    int strain() const { return static_cast<int>(m_strain); }
    int strainThreshold() const { return m_threshold; }

private:
    enum class Motion { Still, Opening, Closing, Squeezing, Holding, Slipping };

    std::string Describe() const;
    std::string Event(const std::string& what) const;
    void StartGrab();
    // Moves on by at most `seconds` of the board's time, up to the next
    // change of motion; returns the time used.
    double Step(double seconds, std::vector<std::string>* notes);
    double RealMs(double boardSeconds) const { return boardSeconds * 1000 / m_behaviour.timeScale; }

    int m_address;
    GripperBehaviour m_behaviour;
    Scatter m_scatter;
    double m_opening = 1000;
    double m_strain = 0;
    int m_speed = protocol::kDefaultSpeed;
    int m_threshold = protocol::kDefaultForce;
    int m_max = 1000;
    int m_min = 0;
    bool m_partThere = true;           // this grab has a part to meet
    double m_partAt;                   // where this grab meets it
    Motion m_motion = Motion::Still;
    double m_clock = 0;                // the board's time, seconds
    double m_grabAt = 0;               // when the grab under way arrived
    double m_releaseAt = 0;            // when the open command under way arrived
    double m_heldSince = 0;            // when the threshold was reached
    int m_grabs = 0;
    std::optional<GrabTruth> m_grab;   // the grab under way
    std::vector<GrabTruth> m_finished;
};

}  // namespace sim
