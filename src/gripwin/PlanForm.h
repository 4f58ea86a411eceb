#pragma once
// The plan of a grip test as the operator fills it in: cycles, motion,
// hold and pause, sampling, the part's opening window, and whom the run is
// for. A plan file read in fills the form and keeps the limits it names.

#include "griptest/GripPlan.h"

#include <QWidget>

class QLineEdit;
class QSpinBox;

namespace gripwin {

class PlanForm : public QWidget {
    Q_OBJECT

public:
    explicit PlanForm(QWidget* parent = nullptr);

    // The plan the form shows, over the last plan file read (its limits).
    griptest::GripPlan plan() const;
    void SetPlan(const griptest::GripPlan& plan);
    // The part window's fields, when one holds no number; empty when both
    // are empty or numbers.
    QString WindowProblem() const;

private:
    QSpinBox* AddCount(const QString& label, int low, int high);
    QLineEdit* AddText(const QString& label);

    griptest::GripPlan m_base;
    QSpinBox* m_cycles = nullptr;
    QSpinBox* m_speed = nullptr;
    QSpinBox* m_force = nullptr;
    QSpinBox* m_holdMs = nullptr;
    QSpinBox* m_pauseMs = nullptr;
    QSpinBox* m_sampleMs = nullptr;
    QLineEdit* m_windowMin = nullptr;
    QLineEdit* m_windowMax = nullptr;
    QLineEdit* m_dut = nullptr;
    QLineEdit* m_station = nullptr;
    QLineEdit* m_operator = nullptr;
};

}  // namespace gripwin
