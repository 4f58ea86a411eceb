/*
 * Maps each grip-test measurement, cycle judgement and run outcome to the fixed Chinese label the
 * window shows for it, with units where the value is a time.
 */
#include "gripwin/MeasureLabels.h"

namespace gripwin {

using griptest::Judgement;
using griptest::Measure;
using griptest::Outcome;

QString MeasureLabel(Measure measure)
{
    switch (measure) {
    case Measure::GripTime:
        return QStringLiteral("抓取时间(ms)");
    case Measure::OpeningAtGrip:
        return QStringLiteral("抓取开口");
    case Measure::PeakStrain:
        return QStringLiteral("峰值应变");
    case Measure::HoldMinStrain:
        return QStringLiteral("保持最低应变");
    case Measure::HoldDrift:
        return QStringLiteral("保持开口漂移");
    case Measure::ReleaseTime:
        return QStringLiteral("张开时间(ms)");
    }
    // A value matching no case gives an empty label.
    return QString();
}

QString JudgementLabel(Judgement judgement)
{
    switch (judgement) {
    case Judgement::Pass:
        return QStringLiteral("合格");
    case Judgement::Marginal:
        return QStringLiteral("临界");
    case Judgement::Fail:
        return QStringLiteral("不合格");
    case Judgement::Unset:
        break;
    }
    // Unset, and any value matching no case, shows a dash, the same mark the tables use for a
    // missing figure.
    return QStringLiteral("—");
}

QString OutcomeLabel(Outcome outcome)
{
    switch (outcome) {
    case Outcome::Pass:
        return QStringLiteral("合格");
    case Outcome::Fail:
        return QStringLiteral("不合格");
    case Outcome::Aborted:
        return QStringLiteral("已中止");
    case Outcome::Error:
        return QStringLiteral("无法运行");
    }
    // An outcome matching no case gives an empty label.
    return QString();
}

}  // namespace gripwin
