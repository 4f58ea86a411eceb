#pragma once
// What the grip-test window calls each measurement and judgement.

#include "griptest/Limits.h"
#include "griptest/Measure.h"
#include "griptest/Verdict.h"

#include <QString>

namespace gripwin {

QString MeasureLabel(griptest::Measure measure);
QString JudgementLabel(griptest::Judgement judgement);
QString OutcomeLabel(griptest::Outcome outcome);

}  // namespace gripwin
