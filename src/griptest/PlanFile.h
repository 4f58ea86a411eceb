#pragma once
// The plan file: a grip test's plan as a JSON object, and the plan written
// back the same way into the record. The fields it may hold:
//   cycles, speed, force, hold_ms, pause_ms, sample_ms, stall_ms,
//   timeout_ms, opening_tolerance          whole numbers
//   part_window: {min, max}                the openings a part may be held at
//   limits: {MEASURE: {min, max, marginal_min, marginal_max}}
//   summary_limits: {min_cpk, max_opening_repeatability}
//   dut, station, operator                 texts
// Fields left out keep what the plan had, so options given before the file
// is read stay unless the file names them.

#include "griptest/GripPlan.h"

#include <QByteArray>
#include <QJsonObject>
#include <QString>

namespace griptest {

// Reads `json` over `plan`; false with an English message in `error` naming
// the field (or the line and column of a syntax error) when it cannot be used.
bool ReadPlan(const QByteArray& json, GripPlan* plan, QString* error);
// The same for a file; the message begins with the file's path.
bool ReadPlanFile(const QString& path, GripPlan* plan, QString* error);

QJsonObject PlanJson(const GripPlan& plan);
QJsonObject LimitsJson(const Limits& limits);

}  // namespace griptest
