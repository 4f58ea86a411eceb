#pragma once
// Where a run's record, cycles and report go in a report folder: named
// after the unit's serial number and the run's start in UTC, so that runs
// of one unit sort by time and no run writes over another's.

#include <QString>

namespace griptest {

struct ReportFiles {
    QString record;   // SERIAL_YYYYMMDDTHHMMSSZ.json
    QString cycles;   // SERIAL_YYYYMMDDTHHMMSSZ.csv
    QString report;   // SERIAL_YYYYMMDDTHHMMSSZ.html
};

// `dut` keeps its letters, digits, '-', '_' and '.'; any other sign becomes
// '_' (a serial number is no path), and none at all is "unit".
ReportFiles ReportFilesIn(const QString& folder, const QString& dut, qint64 startUtcMs);

}  // namespace griptest
