#pragma once
// The record of a grip test, one JSON file a run, shaped like an OpenHTF
// test record: the unit, station and times, the outcome with its details,
// one phase a cycle with its measurements (validators, outcome, marginal),
// a closing summary phase, and metadata holding the plan, the operator and
// the summary. It is written as the run goes: the head at the start, each
// cycle's phase as it finishes, the rest at the end, so a long run takes no
// more memory than a short one.

#include "griptest/CycleResult.h"
#include "griptest/GripPlan.h"
#include "griptest/RunSummary.h"
#include "griptest/Verdict.h"

#include <QFile>
#include <QJsonObject>
#include <QString>

namespace griptest {

class RecordWriter {
public:
    // Creates the file and writes the record's head (`plan` must outlive
    // the writer); false with the reason
    // when the file cannot be made.
    bool Open(const QString& path, const GripPlan& plan, qint64 startUtcMs, QString* error);
    void AddCycle(const CycleResult& result, qint64 startUtcMs, qint64 endUtcMs);
    // Writes the summary phase and the record's end, and closes the file;
    // false with the reason when any of the record could not be written.
    bool Finish(const RunSummary& summary, const Verdict& verdict, int boardAddress, qint64 endUtcMs,
                QString* error);

    bool isOpen() const { return m_file.isOpen(); }
    QString path() const { return m_file.fileName(); }

private:
    void WritePhase(const QJsonObject& phase);

    QFile m_file;
    const GripPlan* m_plan = nullptr;
    bool m_firstPhase = true;
    qint64 m_lastEndMs = 0;
};

// One measurement as the record gives it.
QJsonObject MeasurementJson(const char* name, const char* units, const Limits& limits,
                            const std::optional<double>& value, Judgement judgement);

}  // namespace griptest
