/*
 * Edits a GripPlan through spin boxes and line edits laid out in a form. SetPlan stores the whole
 * plan as the base and fills the fields from it; plan() starts from that base and overwrites only
 * what the form shows, so limits and other fields the form lacks pass through unchanged.
 * WindowProblem is the check for part-window text that is not a number, which plan() does not
 * report.
 */
#include "gripwin/PlanForm.h"

#include "protocol/CommandLimits.h"

#include <QFormLayout>
#include <QLineEdit>
#include <QSpinBox>

namespace gripwin {
namespace {

// Empty text means no bound and counts as valid; other text must parse as a whole number, so "12a"
// clears ok and gives no bound.
std::optional<double> ReadBound(const QLineEdit* field, bool* ok)
{
    const QString text = field->text().trimmed();
    *ok = true;
    if (text.isEmpty())
        return std::nullopt;
    const double value = text.toDouble(ok);
    return *ok ? std::optional<double>(value) : std::nullopt;
}

QString BoundText(const std::optional<double>& bound)
{
    // No bound gives empty text, so the field shows its "不限" placeholder.
    return bound ? QString::number(*bound) : QString();
}

}  // namespace

PlanForm::PlanForm(QWidget* parent) : QWidget(parent)
{
    // The layout is installed first: AddCount and AddText cast layout() to QFormLayout and add
    // their rows to it.
    new QFormLayout(this);
    m_cycles = AddCount(QStringLiteral("循环次数"), 1, 1000000);
    m_speed = AddCount(QStringLiteral("速度(1~1000)"), protocol::kSpeedRange.low, protocol::kSpeedRange.high);
    m_force = AddCount(QStringLiteral("力控阈值(0~1000)"), protocol::kForceRange.low, protocol::kForceRange.high);
    m_holdMs = AddCount(QStringLiteral("保持时间(ms)"), 0, 3600000);
    m_pauseMs = AddCount(QStringLiteral("循环间隔(ms)"), 0, 3600000);
    m_sampleMs = AddCount(QStringLiteral("采样间隔(ms)"), 1, 1000);
    m_windowMin = AddText(QStringLiteral("零件开口下限"));
    m_windowMax = AddText(QStringLiteral("零件开口上限"));
    m_dut = AddText(QStringLiteral("夹爪序列号"));
    m_station = AddText(QStringLiteral("工位"));
    m_operator = AddText(QStringLiteral("操作员"));
    m_windowMin->setPlaceholderText(QStringLiteral("不限"));
    m_windowMax->setPlaceholderText(QStringLiteral("不限"));
    // Fills every field, and the base, from a default plan.
    SetPlan(griptest::GripPlan{});
}

QSpinBox* PlanForm::AddCount(const QString& label, int low, int high)
{
    auto* box = new QSpinBox(this);
    box->setRange(low, high);
    static_cast<QFormLayout*>(layout())->addRow(label, box);
    return box;
}

QLineEdit* PlanForm::AddText(const QString& label)
{
    auto* field = new QLineEdit(this);
    static_cast<QFormLayout*>(layout())->addRow(label, field);
    return field;
}

griptest::GripPlan PlanForm::plan() const
{
    // Begins from the last plan set, so values the form cannot show come from it.
    griptest::GripPlan plan = m_base;
    plan.cycles = m_cycles->value();
    plan.speed = m_speed->value();
    plan.force = m_force->value();
    plan.holdMs = m_holdMs->value();
    plan.pauseMs = m_pauseMs->value();
    plan.sampleMs = m_sampleMs->value();
    bool ok = true;
    // Text that is not a number reads here as no bound; WindowProblem is what reports it.
    plan.partWindow.min = ReadBound(m_windowMin, &ok);
    plan.partWindow.max = ReadBound(m_windowMax, &ok);
    plan.dut = m_dut->text().trimmed();
    plan.station = m_station->text().trimmed();
    plan.operatorName = m_operator->text().trimmed();
    return plan;
}

void PlanForm::SetPlan(const griptest::GripPlan& plan)
{
    m_base = plan;
    // QSpinBox clamps a value outside its range, so a plan beyond the form's ranges is shown
    // clamped.
    m_cycles->setValue(plan.cycles);
    m_speed->setValue(plan.speed);
    m_force->setValue(plan.force);
    m_holdMs->setValue(plan.holdMs);
    m_pauseMs->setValue(plan.pauseMs);
    m_sampleMs->setValue(plan.sampleMs);
    m_windowMin->setText(BoundText(plan.partWindow.min));
    m_windowMax->setText(BoundText(plan.partWindow.max));
    m_dut->setText(plan.dut);
    m_station->setText(plan.station);
    m_operator->setText(plan.operatorName);
}

QString PlanForm::WindowProblem() const
{
    for (const QLineEdit* field : {m_windowMin, m_windowMax}) {
        bool ok = true;
        ReadBound(field, &ok);
        if (!ok)
            return QStringLiteral("零件开口输入有误：请输入数字，或留空表示不限。");
    }
    return QString();
}

}  // namespace gripwin
