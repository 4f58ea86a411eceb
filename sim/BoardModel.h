#pragma once
// One simulated gripper controller board: a jaw that moves toward its
// target at a rate set by the commanded speed, inside the stored limits; a
// simulated object between the jaws that a grab closes on until the strain
// reaches the force threshold (without it, a grab closes to the MIN limit and
// the strain stays at zero).

#include "protocol/LineConstants.h"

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

    int address() const { return m_address; }

    // Carries out one command, its payload as the command table reads it;
    // returns the reply the board sends, if any, and a line telling what
    // happened in `note`.
    std::optional<BoardReply> Apply(std::uint8_t code, const std::vector<int>& payload, std::string* note);

    // Moves the jaw on by `seconds`; returns a line when something worth
    // telling happened (the object met, the threshold reached, a limit).
    std::optional<std::string> Advance(double seconds);

    int opening() const { return static_cast<int>(m_opening); }
    int strain() const { return static_cast<int>(m_strain); }
    int strainThreshold() const { return m_threshold; }

private:
    enum class Motion { Still, Opening, Closing, Squeezing };

    std::string Describe() const;

    int m_address;
    double m_opening = 1000;
    double m_strain = 0;
    int m_speed = protocol::kDefaultSpeed;
    int m_threshold = protocol::kDefaultForce;
    int m_max = 1000;
    int m_min = 0;
    bool m_withObject;
    int m_objectAt = 300;  // the jaw meets the object at this opening
    Motion m_motion = Motion::Still;
};

}  // namespace sim
