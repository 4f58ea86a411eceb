/*
 * Fills a fixed table with one row per measurement, in kMeasures order to match the row titles,
 * and eight columns. Show rewrites every cell from a RunSummary: the plan's limits, the
 * statistic's figures, Cpk and the summary's judgement. Clear puts a dash in every cell, and the
 * constructor calls it so that the table reads as empty before the first Show.
 */
#include "gripwin/SummaryTable.h"

#include "gripwin/MeasureLabels.h"

#include <QHeaderView>

namespace gripwin {

using griptest::kMeasures;

namespace {

QString Bound(const std::optional<double>& value)
{
    return value ? QString::number(*value) : QStringLiteral("—");
}

}  // namespace

SummaryTable::SummaryTable(QWidget* parent) : QTableWidget(griptest::kMeasureCount, 8, parent)
{
    setHorizontalHeaderLabels({QStringLiteral("下限"), QStringLiteral("上限"), QStringLiteral("平均"),
                               QStringLiteral("σ"), QStringLiteral("最小"), QStringLiteral("最大"),
                               QStringLiteral("Cpk"), QStringLiteral("结果")});
    QStringList rows;
    for (const griptest::Measure measure : kMeasures)
        rows << MeasureLabel(measure);
    setVerticalHeaderLabels(rows);
    horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    Clear();
}

void SummaryTable::Show(const griptest::RunSummary& summary)
{
    int row = 0;
    for (const griptest::Measure measure : kMeasures) {
        const griptest::Limits& limits = summary.plan().LimitsOf(measure);
        const griptest::Statistic& statistic = summary.StatisticOf(measure);
        // With no samples, the statistic columns show dashes rather than whatever the statistic
        // holds; limits, Cpk and the judgement are still shown.
        const bool any = statistic.count() > 0;
        const auto figure = [any](double value) { return any ? QString::number(value, 'f', 1) : QStringLiteral("—"); };
        const std::optional<double> cpk = summary.CpkOf(measure);
        const QStringList cells{Bound(limits.min),
                                Bound(limits.max),
                                figure(statistic.mean()),
                                figure(statistic.sigma()),
                                figure(statistic.min()),
                                figure(statistic.max()),
                                cpk ? QString::number(*cpk, 'f', 2) : QStringLiteral("—"),
                                JudgementLabel(summary.JudgeSummary(measure))};
        // The cell count and the column count must agree; both are eight.
        for (int column = 0; column < cells.size(); ++column)
            setItem(row, column, new QTableWidgetItem(cells[column]));
        ++row;
    }
}

void SummaryTable::Clear()
{
    for (int row = 0; row < rowCount(); ++row) {
        for (int column = 0; column < columnCount(); ++column)
            setItem(row, column, new QTableWidgetItem(QStringLiteral("—")));
    }
}

}  // namespace gripwin
