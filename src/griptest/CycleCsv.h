#pragma once
// The per-cycle CSV of a grip test: a header, then a row a cycle written as
// it finishes.

#include "griptest/CycleResult.h"

#include <QFile>
#include <QString>

namespace griptest {

class CycleCsv {
public:
    bool Open(const QString& path, QString* error);
    void Add(const CycleResult& result, qint64 endUtcMs);
    // False with the reason when a row could not be written; true when it
    // was never open.
    bool Close(QString* error);

    // "cycle,time,outcome,gripped,slipped,grip_time_ms,...,failures"
    static QByteArray Header();
    static QByteArray Row(const CycleResult& result, qint64 endUtcMs);

private:
    QFile m_file;
};

}  // namespace griptest
