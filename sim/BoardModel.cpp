#include "sim/BoardModel.h"

#include "protocol/Protocol.h"

#include <algorithm>
#include <sstream>

using namespace protocol;

namespace sim {

namespace {

// Opening units a second for each unit of commanded speed.
constexpr double kTravelPerSpeed = 1.0;
// Strain units a second while the jaw squeezes the object.
constexpr double kStrainRise = 1500;

}  // namespace

BoardModel::BoardModel(int address, bool withObject) : m_address(address), m_withObject(withObject)
{
}

std::string BoardModel::Describe() const
{
    std::ostringstream out;
    out << "opening " << opening() << ", strain " << strain() << "/" << m_threshold << ", limits " << m_min << ".."
        << m_max;
    return out.str();
}

std::optional<BoardReply> BoardModel::Apply(std::uint8_t code, const std::vector<int>& payload, std::string* note)
{
    std::ostringstream out;
    out << "board " << m_address << ": ";
    std::optional<BoardReply> reply;
    switch (code) {
    case CMD_RELEASE:
        m_speed = payload.at(0);
        m_motion = Motion::Opening;
        m_strain = 0;
        out << "OPEN speed " << m_speed;
        break;
    case CMD_GRAB:
    case CMD_GRAB_HOLD:
        m_speed = payload.at(0);
        m_threshold = payload.at(1);
        m_motion = Motion::Closing;
        out << (code == CMD_GRAB_HOLD ? "GRAB (continuous)" : "GRAB") << " speed " << m_speed << " force " << m_threshold;
        break;
    case CMD_ESTOP:
        m_motion = Motion::Still;
        out << "EMERGENCY STOP";
        break;
    case CMD_SET_OPENING:
        m_max = payload.at(0);
        m_min = payload.at(1);
        reply = BoardReply{RSP_OPENING_LIMITS, {m_max, m_min}};
        out << "SET LIMITS max " << m_max << " min " << m_min;
        break;
    case CMD_READ_OPENING:
        reply = BoardReply{CMD_READ_OPENING, {m_max, m_min}};
        out << "READ LIMITS";
        break;
    case CMD_SAVE_PARAMS:
        out << "SAVE PARAMETERS";
        break;
    case CMD_ZERO_CAL:
        out << "ZERO CALIBRATION";
        break;
    case CMD_READ_STATUS:
        reply = BoardReply{CMD_READ_STATUS, {opening(), strain(), m_threshold}};
        out << "STATUS";
        break;
    default:
        out << "unknown command 0x" << std::hex << int{code};
        break;
    }
    out << " | " << Describe();
    *note = out.str();
    return reply;
}

std::optional<std::string> BoardModel::Advance(double seconds)
{
    const double travel = m_speed * kTravelPerSpeed * seconds;
    switch (m_motion) {
    case Motion::Still:
        return std::nullopt;
    case Motion::Opening:
        m_opening = std::min<double>(m_max, m_opening + travel);
        if (m_opening >= m_max) {
            m_motion = Motion::Still;
            return "board " + std::to_string(m_address) + ": fully open | " + Describe();
        }
        return std::nullopt;
    case Motion::Closing: {
        const bool meetsObject = m_withObject && m_objectAt >= m_min;
        const double stop = meetsObject ? m_objectAt : m_min;
        m_opening = std::max(stop, m_opening - travel);
        if (m_opening > stop)
            return std::nullopt;
        if (!meetsObject) {
            m_motion = Motion::Still;
            return "board " + std::to_string(m_address) + ": closed to the MIN limit, nothing held | " + Describe();
        }
        m_motion = Motion::Squeezing;
        return "board " + std::to_string(m_address) + ": object met, squeezing | " + Describe();
    }
    case Motion::Squeezing:
        m_strain = std::min<double>(m_threshold, m_strain + kStrainRise * seconds);
        if (m_strain < m_threshold)
            return std::nullopt;
        // The motor stops with the object held at the threshold.
        m_motion = Motion::Still;
        return "board " + std::to_string(m_address) + ": force threshold reached, holding | " + Describe();
    }
    return std::nullopt;
}

}  // namespace sim
