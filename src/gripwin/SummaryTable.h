#pragma once
// The summary of a grip test, a row a measurement: its limits, mean,
// standard deviation, least and greatest, Cpk and judgement.

#include "griptest/RunSummary.h"

#include <QTableWidget>

namespace gripwin {

class SummaryTable : public QTableWidget {
    Q_OBJECT

public:
    explicit SummaryTable(QWidget* parent = nullptr);

    void Show(const griptest::RunSummary& summary);
    void Clear();
};

}  // namespace gripwin
