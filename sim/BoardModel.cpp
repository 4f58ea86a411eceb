/*
 * Simulates one gripper board over time. Apply changes the target motion and limits at once and
 * answers reads. Advance then plays the jaw through a chain of motions (closing, squeezing,
 * holding, slipping, or opening), each ending at a set point. StartGrab and the ends of those
 * motions fill in a GrabTruth, which moves into the finished list on release, on the next grab or
 * on FinishGrabs.
 */
#include "sim/BoardModel.h"

#include "protocol/Protocol.h"

#include <algorithm>
#include <limits>
#include <sstream>

using namespace protocol;

namespace sim {

namespace {

// Opening units a second for each unit of commanded speed.
constexpr double kTravelPerSpeed = 1.0;
// Strain units a second while the jaw squeezes the part, and while a
// slipping part lets go.
constexpr double kStrainRise = 1500;

}  // namespace

// The same as a default GripperBehaviour with only withObject changed.
BoardModel::BoardModel(int address, bool withObject)
    : BoardModel(address, [withObject] {
          GripperBehaviour behaviour;
          behaviour.withObject = withObject;
          return behaviour;
      }())
{
}

BoardModel::BoardModel(int address, const GripperBehaviour& behaviour)
    : m_address(address),
      m_behaviour(behaviour),
      m_scatter(behaviour.seed + static_cast<std::uint64_t>(address)),
      m_partThere(behaviour.withObject),
      m_partAt(behaviour.objectAt)
{
}

std::string BoardModel::Describe() const
{
    std::ostringstream out;
    out << "opening " << opening() << ", strain " << strain() << "/" << m_threshold << ", limits " << m_min << ".."
        << m_max;
    return out.str();
}

std::string BoardModel::Event(const std::string& what) const
{
    return "board " + std::to_string(m_address) + ": " + what + " | " + Describe();
}

// Where the jaws meet the part this time: the wear so far and this grab's
// scatter; and whether the part is there at all.
void BoardModel::StartGrab()
{
    // A grab still under way when the next one arrives is finished as it stands; its release time
    // stays empty.
    if (m_grab)
        m_finished.push_back(*m_grab);
    ++m_grabs;
    m_grab = GrabTruth{m_address, m_grabs, std::nullopt, std::nullopt, std::nullopt};
    m_grabAt = m_clock;
    const double scatter = m_behaviour.jitter > 0 ? m_behaviour.jitter * m_scatter.Next() : 0;
    // With objectAt 300 and drift -2, the third grab meets the part at 296, before scatter.
    m_partAt = m_behaviour.objectAt + m_behaviour.drift * (m_grabs - 1) + scatter;
    // With missEvery 3, grabs 3, 6, 9 and so on close on nothing.
    m_partThere = m_behaviour.withObject && !(m_behaviour.missEvery > 0 && m_grabs % m_behaviour.missEvery == 0);
}

std::optional<BoardReply> BoardModel::Apply(std::uint8_t code, const std::vector<int>& payload, std::string* note)
{
    std::ostringstream out;
    out << "board " << m_address << ": ";
    std::optional<BoardReply> reply;
    switch (code) {
    case CMD_RELEASE:
        // at() throws std::out_of_range on a short payload, so the payload must already match the
        // command's length.
        m_speed = payload.at(0);
        m_motion = Motion::Opening;
        m_strain = 0;
        // The release time of the grab under way is measured from here.
        m_releaseAt = m_clock;
        out << "OPEN speed " << m_speed;
        break;
    case CMD_GRAB:
    case CMD_GRAB_HOLD:
        m_speed = payload.at(0);
        m_threshold = payload.at(1);
        m_motion = Motion::Closing;
        StartGrab();
        out << (code == CMD_GRAB_HOLD ? "GRAB (continuous)" : "GRAB") << " speed " << m_speed << " force " << m_threshold;
        if (!m_partThere && m_behaviour.withObject)
            out << " (this grab misses the part)";
        break;
    case CMD_ESTOP:
        m_motion = Motion::Still;
        out << "EMERGENCY STOP";
        break;
    case CMD_SET_OPENING:
        m_max = payload.at(0);
        m_min = payload.at(1);
        // The limits are echoed max first, then min, the same order a read returns them.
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
        // Opening and strain are reported truncated to whole counts.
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

std::vector<std::string> BoardModel::Advance(double seconds)
{
    std::vector<std::string> notes;
    // With timeScale 10, 0.1 s of real time is 1 s of board time.
    double left = seconds * m_behaviour.timeScale;
    // The slice is split at each change of motion, so every Step sees one motion only; once the
    // jaw is still, the rest of the slice just moves the clock.
    while (left > 0 && m_motion != Motion::Still) {
        const double used = Step(left, &notes);
        m_clock += used;
        left -= used;
    }
    m_clock += left;
    return notes;
}

double BoardModel::Step(double seconds, std::vector<std::string>* notes)
{
    const double rate = m_speed * kTravelPerSpeed;
    // How long it takes to cover `distance` at `perSecond`.
    const auto need = [](double distance, double perSecond) {
        if (distance <= 0)
            return 0.0;
        // At speed 0 the time is infinite, so the jaw uses the whole slice and never arrives.
        return perSecond > 0 ? distance / perSecond : std::numeric_limits<double>::infinity();
    };
    switch (m_motion) {
    case Motion::Still:
        return seconds;
    case Motion::Opening: {
        // From opening 300 to MAX 1000 at speed 100 takes 7 s of board time.
        const double used = need(m_max - m_opening, rate);
        if (used > seconds) {
            m_opening += rate * seconds;
            return seconds;
        }
        m_opening = m_max;
        m_motion = Motion::Still;
        if (m_grab && !m_grab->releaseMs) {
            // Recorded only for a grab not yet released; time counts from the open command,
            // converted back to real milliseconds.
            m_grab->releaseMs = RealMs(m_clock + used - m_releaseAt);
            m_finished.push_back(*m_grab);
            m_grab.reset();
        }
        notes->push_back(Event("fully open"));
        return used;
    }
    case Motion::Closing: {
        // A part that sits below the MIN limit is never met; the jaw stops at MIN instead.
        const bool meetsPart = m_partThere && m_partAt >= m_min;
        const double stop = meetsPart ? m_partAt : m_min;
        const double used = need(m_opening - stop, rate);
        if (used > seconds) {
            m_opening -= rate * seconds;
            return seconds;
        }
        m_opening = stop;
        if (!meetsPart) {
            m_motion = Motion::Still;
            notes->push_back(Event("closed to the MIN limit, nothing held"));
            return used;
        }
        m_motion = Motion::Squeezing;
        notes->push_back(Event("part met, squeezing"));
        return used;
    }
    case Motion::Squeezing: {
        // From strain 0 to threshold 1500 takes 1 s; a threshold at or below the strain is reached
        // at once.
        const double used = need(m_threshold - m_strain, kStrainRise);
        if (used > seconds) {
            m_strain += kStrainRise * seconds;
            return seconds;
        }
        // The motor stops with the part held at the threshold.
        m_strain = m_threshold;
        m_motion = m_behaviour.slipAfterMs > 0 ? Motion::Holding : Motion::Still;
        // The exact moment within the slice, not the slice's start.
        m_heldSince = m_clock + used;
        if (m_grab && !m_grab->gripMs) {
            m_grab->gripMs = RealMs(m_heldSince - m_grabAt);
            m_grab->openingAtGrip = opening();
        }
        notes->push_back(Event("force threshold reached, holding"));
        return used;
    }
    case Motion::Holding: {
        // slipAfterMs is real time; 500 ms at timeScale 2 is 1 s of board time.
        const double slipAt = m_heldSince + m_behaviour.slipAfterMs / 1000.0 * m_behaviour.timeScale;
        const double used = need(slipAt - m_clock, 1);
        if (used > seconds)
            return seconds;
        m_motion = Motion::Slipping;
        notes->push_back(Event("the part slips"));
        return used;
    }
    case Motion::Slipping: {
        // The part slides out: the strain falls and the jaws close behind
        // it, down to the MIN limit.
        const double used = need(m_opening - m_min, rate);
        if (used > seconds) {
            m_opening -= rate * seconds;
            // Strain falls at the same rate it rose, floored at zero.
            m_strain = std::max(0.0, m_strain - kStrainRise * seconds);
            return seconds;
        }
        m_opening = m_min;
        m_strain = 0;
        m_motion = Motion::Still;
        notes->push_back(Event("the part slipped out; closed to the MIN limit"));
        return used;
    }
    }
    return seconds;
}

std::vector<GrabTruth> BoardModel::TakeFinishedGrabs()
{
    std::vector<GrabTruth> finished;
    // Swapping empties the list, so each grab is handed out once.
    finished.swap(m_finished);
    return finished;
}

void BoardModel::FinishGrabs()
{
    if (m_grab)
        m_finished.push_back(*m_grab);
    m_grab.reset();
}

}  // namespace sim
