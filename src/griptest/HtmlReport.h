#pragma once
// The report of a grip test to hand over: one self-contained HTML file
// (inline SVG charts, no scripts, nothing fetched) that prints on A4. The
// verdict on top; the unit, station, operator, times and plan; a table of
// the measurements with their limits, mean, σ, Cpk and outcome; charts of
// the grip time and the opening at grip cycle by cycle with their limit
// bands; a histogram of the opening at grip; and the failed cycles. The
// markup is well-formed XML, so that it can be read back as such.

#include "griptest/RunSummary.h"
#include "griptest/RunTimes.h"
#include "griptest/Verdict.h"

#include <QByteArray>
#include <QString>

namespace griptest {

QByteArray HtmlReport(const RunSummary& summary, const Verdict& verdict, const RunTimes& times);

// Writes it to `path`; false with the reason when it could not be written.
bool WriteHtmlReport(const QString& path, const RunSummary& summary, const Verdict& verdict, const RunTimes& times,
                     QString* error);

}  // namespace griptest
