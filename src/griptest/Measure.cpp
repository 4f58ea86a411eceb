/*
 * Maps each Measure to the key plan files use under "limits", to its units, and to the title the
 * report prints.
 */
#include "griptest/Measure.h"

namespace griptest {

const char* MeasureName(Measure measure)
{
    switch (measure) {
    case Measure::GripTime:
        return "grip_time_ms";
    case Measure::OpeningAtGrip:
        return "opening_at_grip";
    case Measure::PeakStrain:
        return "peak_strain";
    case Measure::HoldMinStrain:
        return "hold_min_strain";
    case Measure::HoldDrift:
        return "hold_drift";
    case Measure::ReleaseTime:
        return "release_time_ms";
    }
    // Every enumerator has a case, so the empty string comes back only for a value outside the
    // enum.
    return "";
}

const char* MeasureUnits(Measure measure)
{
    // The units are decided by comparison: only the two times are in ms, and anything else counts
    // as counts.
    return measure == Measure::GripTime || measure == Measure::ReleaseTime ? "ms" : "counts";
}

const char* MeasureTitle(Measure measure)
{
    switch (measure) {
    case Measure::GripTime:
        return "grip time";
    case Measure::OpeningAtGrip:
        return "opening at grip";
    case Measure::PeakStrain:
        return "peak strain";
    case Measure::HoldMinStrain:
        return "lowest strain over the hold";
    case Measure::HoldDrift:
        return "opening drift over the hold";
    case Measure::ReleaseTime:
        return "release time";
    }
    return "";
}

}  // namespace griptest
