/*
 * Writes a grip test's per-cycle CSV. Open truncates the file and writes the header, Add appends
 * one row for each finished cycle, and Close reports whether any write failed. Header and Row are
 * static, so the text can be built without a file. Both walk kMeasures in the same order, so each
 * value falls under its own column name.
 */
#include "griptest/CycleCsv.h"

#include "record/Cells.h"
#include "record/UtcTime.h"

#include <cstdio>

namespace griptest {

namespace {

// An unmeasured value gives an empty cell. A measured one is printed with up to ten significant
// digits, so 1234.5 gives "1234.5".
QByteArray Value(const std::optional<double>& value)
{
    if (!value)
        return {};
    char text[32];
    std::snprintf(text, sizeof text, "%.10g", *value);
    return text;
}

}  // namespace

QByteArray CycleCsv::Header()
{
    QByteArray header = "cycle,time,outcome,gripped,slipped";
    for (Measure measure : kMeasures)
        header += QByteArray(",") + MeasureName(measure);
    return header + ",failures\n";
}

QByteArray CycleCsv::Row(const CycleResult& result, qint64 endUtcMs)
{
    QByteArray row = QByteArray::number(result.cycle) + "," + QByteArray::fromStdString(record::UtcStamp(endUtcMs)) +
                     "," + JudgementName(result.outcome) + "," + (result.gripped ? "1" : "0") + "," +
                     (result.slipped ? "1" : "0");
    for (Measure measure : kMeasures)
        row += "," + Value(result.ValueOf(measure));
    // All of the cycle's reasons are joined with "; " into one text, which AppendCsvText then
    // writes as a single cell.
    std::string failures;
    for (const std::string& failure : result.failures)
        failures += (failures.empty() ? "" : "; ") + failure;
    std::string cell;
    record::AppendCsvText(cell, failures);
    return row + "," + QByteArray::fromStdString(cell) + "\n";
}

bool CycleCsv::Open(const QString& path, QString* error)
{
    m_file.setFileName(path);
    if (!m_file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        *error = QStringLiteral("cannot write the cycles %1: %2").arg(path, m_file.errorString());
        return false;
    }
    m_file.write(Header());
    return true;
}

void CycleCsv::Add(const CycleResult& result, qint64 endUtcMs)
{
    // Does nothing when Open failed or was never called. Each row is flushed as soon as it is
    // written, so a run that is cut short still keeps every finished cycle.
    if (m_file.isOpen()) {
        m_file.write(Row(result, endUtcMs));
        m_file.flush();
    }
}

bool CycleCsv::Close(QString* error)
{
    if (!m_file.isOpen())
        return true;
    // A failed earlier write is caught through error(), and a failed final flush through flush().
    // Either one makes the result false.
    const bool written = m_file.error() == QFileDevice::NoError && m_file.flush();
    if (!written)
        *error = QStringLiteral("the cycles %1 were not written whole: %2").arg(m_file.fileName(), m_file.errorString());
    m_file.close();
    return written;
}

}  // namespace griptest
