#include "gripwin/CycleTable.h"

#include "gripwin/MeasureLabels.h"

#include <QHeaderView>
#include <QScrollBar>

namespace gripwin {

using griptest::kMeasures;

namespace {

QTableWidgetItem* Cell(const QString& text)
{
    auto* item = new QTableWidgetItem(text);
    item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
    return item;
}

QString Figure(const std::optional<double>& value)
{
    return value ? QString::number(*value, 'f', 1) : QStringLiteral("—");
}

}  // namespace

CycleTable::CycleTable(QWidget* parent) : QTableWidget(0, 2 + griptest::kMeasureCount + 1, parent)
{
    QStringList headers{QStringLiteral("次"), QStringLiteral("结果")};
    for (const griptest::Measure measure : kMeasures)
        headers << MeasureLabel(measure);
    headers << QStringLiteral("原因");
    setHorizontalHeaderLabels(headers);
    verticalHeader()->hide();
    // Rows as tall as a line of text, columns as wide as their titles: the
    // figures fit, and most of a run is in view.
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    horizontalHeader()->setStretchLastSection(true);
    for (int column = 0; column + 1 < columnCount(); ++column)
        setColumnWidth(column, fontMetrics().horizontalAdvance(headers[column]) + 24);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionBehavior(QAbstractItemView::SelectRows);
}

void CycleTable::Add(const griptest::CycleResult& result)
{
    // The newest row stays in view only when the operator has not scrolled
    // up to look at an older one.
    const bool atEnd = verticalScrollBar()->value() == verticalScrollBar()->maximum();
    if (rowCount() >= kRowsKept)
        removeRow(0);
    const int row = rowCount();
    insertRow(row);
    setItem(row, 0, Cell(QString::number(result.cycle)));
    setItem(row, 1, Cell(JudgementLabel(result.outcome)));
    int column = 2;
    for (const griptest::Measure measure : kMeasures)
        setItem(row, column++, Cell(Figure(result.ValueOf(measure))));
    QStringList reasons;
    for (const std::string& reason : result.failures)
        reasons << QString::fromStdString(reason);
    setItem(row, column, Cell(reasons.join(QStringLiteral("; "))));
    if (result.failed()) {
        for (int c = 0; c < columnCount(); ++c)
            item(row, c)->setBackground(QColor(255, 205, 205));
    }
    if (atEnd)
        scrollToBottom();
}

void CycleTable::Clear()
{
    setRowCount(0);
}

}  // namespace gripwin
