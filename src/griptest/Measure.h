#pragma once
// What a grip test measures in each cycle, with the names and units the
// record, the CSV and the report give them.

#include <array>

namespace griptest {

enum class Measure { GripTime, OpeningAtGrip, PeakStrain, HoldMinStrain, HoldDrift, ReleaseTime };

inline constexpr int kMeasureCount = 6;

inline constexpr std::array<Measure, kMeasureCount> kMeasures{Measure::GripTime,      Measure::OpeningAtGrip,
                                                              Measure::PeakStrain,    Measure::HoldMinStrain,
                                                              Measure::HoldDrift,     Measure::ReleaseTime};

// "grip_time_ms", "opening_at_grip", ...
const char* MeasureName(Measure measure);
// "ms" or "counts".
const char* MeasureUnits(Measure measure);
// "grip time", "opening at grip", ... for the report.
const char* MeasureTitle(Measure measure);

inline constexpr int Index(Measure measure) { return static_cast<int>(measure); }

}  // namespace griptest
