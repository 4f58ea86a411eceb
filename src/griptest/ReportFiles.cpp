/*
 * Builds the record, cycles and report paths for one run. Each path joins a serial made from the
 * unit's id with the run's UTC start to the second. All three share that base name and differ only
 * in their suffix.
 */
#include "griptest/ReportFiles.h"

#include <QDateTime>
#include <QDir>

namespace griptest {

ReportFiles ReportFilesIn(const QString& folder, const QString& dut, qint64 startUtcMs)
{
    QString serial;
    for (QChar c : dut) {
        // Only ASCII is kept, so accented letters become '_' as well. For example, "é/1" gives
        // "__1".
        const bool kept = c.unicode() < 128 && (c.isLetterOrNumber() || c == u'-' || c == u'_' || c == u'.');
        serial += kept ? c : QChar(u'_');
    }
    // An empty name, "." or "..", would point at a folder rather than a name, so it becomes
    // "unit".
    if (serial.isEmpty() || serial == QLatin1String(".") || serial == QLatin1String(".."))
        serial = QStringLiteral("unit");
    const QString stamp = QDateTime::fromMSecsSinceEpoch(startUtcMs, Qt::UTC).toString(QStringLiteral("yyyyMMdd'T'HHmmss'Z'"));
    const QString base = QDir(folder).filePath(serial + u'_' + stamp);
    return {base + QStringLiteral(".json"), base + QStringLiteral(".csv"), base + QStringLiteral(".html")};
}

}  // namespace griptest
