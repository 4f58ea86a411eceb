/*
 * Checks and completes a grip test plan. FillDefaultLimits gives the hold measurements limits only
 * where the plan set none. PlanProblem checks the plan's whole-number figures against fixed
 * ranges, with speed and force checked against the protocol's command ranges. It then checks the
 * part window and each measurement's limits, and returns the first problem as text.
 */
#include "griptest/GripPlan.h"

#include "protocol/CommandLimits.h"

namespace griptest {

void GripPlan::FillDefaultLimits()
{
    Limits& hold = LimitsOf(Measure::HoldMinStrain);
    // The default is taken from the force: a force of 200 gives a minimum held strain of 180.
    if (!hold.any())
        hold.min = force * 0.9;
    Limits& drift = LimitsOf(Measure::HoldDrift);
    if (!drift.any()) {
        drift.min = -5;
        drift.max = 5;
    }
}

QString PlanProblem(const GripPlan& plan)
{
    struct Range {
        const char* name;
        int value;
        int low;
        int high;
    };
    // The order of this table decides which problem is reported when several figures are out of
    // range.
    const Range ranges[] = {
        {"cycles", plan.cycles, 1, 1000000},
        {"speed", plan.speed, protocol::kSpeedRange.low, protocol::kSpeedRange.high},
        {"force", plan.force, protocol::kForceRange.low, protocol::kForceRange.high},
        {"hold_ms", plan.holdMs, 0, 3600000},
        {"pause_ms", plan.pauseMs, 0, 3600000},
        {"sample_ms", plan.sampleMs, 1, 1000},
        {"stall_ms", plan.stallMs, 10, 60000},
        {"timeout_ms", plan.timeoutMs, 100, 3600000},
        {"opening_tolerance", plan.openingTolerance, 0, 1000},
    };
    for (const Range& range : ranges) {
        if (range.value < range.low || range.value > range.high)
            return QStringLiteral("%1 must be from %2 to %3").arg(QLatin1String(range.name)).arg(range.low).arg(range.high);
    }
    // A window with only one bound set has nothing to compare, so it passes this check.
    if (plan.partWindow.min && plan.partWindow.max && *plan.partWindow.min > *plan.partWindow.max)
        return QStringLiteral("part_window's min is above its max");
    for (Measure measure : kMeasures) {
        const Limits& limits = plan.LimitsOf(measure);
        const QString name = QLatin1String(MeasureName(measure));
        if (limits.min && limits.max && *limits.min > *limits.max)
            return QStringLiteral("the limits of %1: min is above max").arg(name);
        // A marginal bound is only checked against the hard bound on the same side, and only when
        // both of them are set.
        if ((limits.marginalMin && limits.min && *limits.marginalMin < *limits.min) ||
            (limits.marginalMax && limits.max && *limits.marginalMax > *limits.max))
            return QStringLiteral("the limits of %1: the marginal band must lie inside min and max").arg(name);
    }
    return {};
}

}  // namespace griptest
