#pragma once
// What a grip test is asked to do: the cycles and their motion, how the
// status is sampled, what each measurement must stay within, and whom the
// run is for.

#include "griptest/Limits.h"
#include "griptest/Measure.h"

#include <QString>

#include <array>
#include <optional>

namespace griptest {

// The openings a part may be held at: a grip outside them held the wrong
// thing, or nothing.
struct OpeningWindow {
    std::optional<double> min;
    std::optional<double> max;

    bool Contains(double opening) const { return (!min || opening >= *min) && (!max || opening <= *max); }
};

// Limits on the run as a whole.
struct SummaryLimits {
    std::optional<double> minCpk;                    // every measurement with limits
    std::optional<double> maxOpeningRepeatability;   // 3σ of the opening at grip, counts
};

struct GripPlan {
    int cycles = 10;
    int speed = 500;
    int force = 200;
    int holdMs = 500;
    int pauseMs = 200;
    int sampleMs = 5;             // the status request's interval
    int stallMs = 200;            // neither opening nor strain moving this long: the jaws stopped
    int timeoutMs = 10000;        // a grab, or an opening, that takes longer has failed
    int openingTolerance = 2;     // counts from the MIN or MAX limit that count as reaching it
    OpeningWindow partWindow;
    std::array<Limits, kMeasureCount> limits;
    SummaryLimits summaryLimits;
    QString dut;
    QString station;
    QString operatorName;

    const Limits& LimitsOf(Measure measure) const { return limits[Index(measure)]; }
    Limits& LimitsOf(Measure measure) { return limits[Index(measure)]; }

    // The limits a plan has when it names none: a held part keeps at least
    // nine tenths of the force and its opening within 5 counts; a limit the
    // plan gives is left as it is.
    void FillDefaultLimits();
};

// The plan's figures checked against what a run can do: the first one out
// of range in English ("speed must be from 1 to 1000"), empty when the plan
// can run.
QString PlanProblem(const GripPlan& plan);

}  // namespace griptest
