#pragma once
// The cycles of a grip test as they finish, newest at the bottom: each
// measurement, the cycle's judgement and why it failed; failed cycles are
// marked. The table keeps the newest kRowsKept cycles, so a long run costs
// it no more than a short one; the record keeps them all.

#include "griptest/CycleResult.h"

#include <QTableWidget>

namespace gripwin {

class CycleTable : public QTableWidget {
    Q_OBJECT

public:
    static constexpr int kRowsKept = 1000;

    explicit CycleTable(QWidget* parent = nullptr);

    void Add(const griptest::CycleResult& result);
    void Clear();
};

}  // namespace gripwin
