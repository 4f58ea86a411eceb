/*
 * Builds the run's report as one HTML string and writes it to a file. Small helpers escape text,
 * format numbers and coordinates, and draw SVG charts at one fixed geometry. HtmlReport reads only
 * the summary, the verdict and the times, and appends the sections in a fixed order: the verdict
 * with its reasons, the unit and run table, the measurements table with the repeatability line,
 * two cycle-by-cycle charts, the histogram, and the failed cycles. Every text that comes from the
 * plan, the verdict or the summary goes through Escape before it is placed, so the markup stays
 * well-formed. WriteHtmlReport only writes these bytes to a path.
 */
#include "griptest/HtmlReport.h"

#include "griptest/Measure.h"
#include "record/UtcTime.h"

#include <QFile>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace griptest {

namespace {

// Chart geometry, in SVG user units: a plotting area with room for the
// figures on its left and below it.
constexpr double kChartWidth = 680;
constexpr double kChartHeight = 190;
// The axis figures are drawn right-aligned at kLeft - 4, so this margin holds them. The plotting
// area comes to 680 - 56 - 10 = 614 units wide and 190 - 10 - 24 = 156 units high.
constexpr double kLeft = 56;
constexpr double kRight = 10;
constexpr double kTop = 10;
constexpr double kBottom = 24;
// The failed cycles a chart marks one by one; past that they are counted.
constexpr int kMarkedFailures = 400;
// The number of even bars the histogram splits its range into. For a range of 288.4 to 311.6, each
// bin is about 0.97 counts wide.
constexpr int kHistogramBins = 24;

// Replaces the four characters that would end an element or a double-quoted attribute. Apostrophes
// pass through, so escaped text belongs in element content or in double-quoted attributes, which
// is how this file uses it. UTF-8 multibyte sequences contain no ASCII bytes, so they go through
// unchanged.
std::string Escape(const std::string& text)
{
    std::string out;
    for (char c : text) {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        default:
            out += c;
        }
    }
    return out;
}

std::string Escape(const QString& text)
{
    return Escape(text.toStdString());
}

// NaN and infinities print as a dash, so they never reach the page as text. The default gives four
// significant digits: 1234.56 prints as "1235" and 0.000123 as "0.000123".
std::string Num(double value, const char* format = "%.4g")
{
    if (!std::isfinite(value))
        return "–";
    char text[40];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

// One decimal is enough precision for user units, and it keeps the markup short.
std::string Coord(double value)
{
    char text[24];
    std::snprintf(text, sizeof text, "%.1f", value);
    return text;
}

// Both an absent value and a non-finite one print as the dash.
std::string Optional(const std::optional<double>& value, const char* format = "%.4g")
{
    return value ? Num(*value, format) : "–";
}

// The outcome names are also class names. The verdict div carries "verdict PASS" and similar, and
// each table cell carries "o-" plus its result, so the colours follow the strings built in
// HtmlReport.
const char* Style()
{
    return "@page{size:A4;margin:12mm}"
           "body{font-family:'DejaVu Sans',Arial,sans-serif;font-size:10pt;color:#222;max-width:180mm;margin:0 auto}"
           "h1{font-size:15pt;margin:0 0 4pt}h2{font-size:11.5pt;margin:12pt 0 4pt;border-bottom:1px solid #999}"
           ".verdict{font-size:26pt;font-weight:bold;padding:6pt 10pt;border-radius:4pt;color:#fff}"
           ".PASS{background:#2e7d32}.FAIL{background:#c62828}.ABORTED{background:#ef6c00}.ERROR{background:#6a1b9a}"
           ".reasons{margin:4pt 0 0;padding-left:16pt}"
           "table{border-collapse:collapse;width:100%;margin:2pt 0}"
           "td,th{border:1px solid #bbb;padding:1.5pt 4pt;text-align:left;vertical-align:top}"
           "th{background:#eee}td.n{text-align:right;font-variant-numeric:tabular-nums}"
           ".o-FAIL{color:#c62828;font-weight:bold}.o-MARGINAL{color:#ef6c00;font-weight:bold}.o-PASS{color:#2e7d32}"
           "svg{display:block;width:100%;height:auto;page-break-inside:avoid}"
           "section{page-break-inside:avoid}"
           ".small{font-size:8.5pt;color:#555}";
}

// A value's place on a chart's vertical scale.
struct Scale {
    double low;
    double high;

    // The mapping is inverted, so high values sit near the top. With low 0 and high 100, the value
    // 25 lands at 10 + 156 × 0.75 = 127. A span of 1 stands in when high is not above low, which
    // avoids a division by zero.
    double Y(double value) const
    {
        const double span = high > low ? high - low : 1;
        return kTop + (kChartHeight - kTop - kBottom) * (1 - (value - low) / span);
    }
};

// The scale that shows every value and every limit, with a little room.
Scale ScaleFor(const std::vector<float>& values, const Limits& limits)
{
    // Starting at ±infinity lets the first finite value or bound replace both ends. With no finite
    // value and no bound, the scale stays infinite and falls back to 0 to 1.
    double low = INFINITY;
    double high = -INFINITY;
    for (float value : values) {
        if (std::isfinite(value)) {
            low = std::min<double>(low, value);
            high = std::max<double>(high, value);
        }
    }
    for (const std::optional<double>& bound : {limits.min, limits.max, limits.marginalMin, limits.marginalMax}) {
        if (bound) {
            low = std::min(low, *bound);
            high = std::max(high, *bound);
        }
    }
    if (!std::isfinite(low))
        return {0, 1};
    // The room is 8% of the spread, but at least 0.5. Values from 290 to 310 get 1.6 of room,
    // giving 288.4 to 311.6. If every value is 300, the room is 0.5, giving 299.5 to 300.5, so the
    // span is never zero.
    const double room = std::max((high - low) * 0.08, 0.5);
    return {low - room, high + room};
}

// The anchor defaults to "end", so a label ends at x. The axis figures use this.
std::string Text(double x, double y, const std::string& text, const char* anchor = "end")
{
    return "<text x=\"" + Coord(x) + "\" y=\"" + Coord(y) + "\" text-anchor=\"" + anchor +
           "\" font-size=\"10\" fill=\"#444\">" + Escape(text) + "</text>";
}

// A chart of one figure cycle by cycle: the band the limits allow shaded,
// the marginal bounds dashed, the figures joined (a gap where a cycle did
// not measure it), failed cycles marked in red.
std::string CycleChart(const std::string& title, const std::vector<float>& values, const std::vector<bool>& failed,
                       const Limits& limits, const char* units)
{
    // Cycles are spread evenly across the plot: the first sits at kLeft and the last at the right
    // edge. With 5 values, index 2 lands at 56 + 614 × 2/4 = 363. A lone cycle sits in the middle.
    const Scale scale = ScaleFor(values, limits);
    const double plotWidth = kChartWidth - kLeft - kRight;
    const auto x = [&](std::size_t i) {
        return kLeft + (values.size() > 1 ? plotWidth * double(i) / double(values.size() - 1) : plotWidth / 2);
    };
    const double plotBottom = kChartHeight - kBottom;
    std::string svg = "<svg xmlns=\"http://www.w3.org/2000/svg\" class=\"chart\" viewBox=\"0 0 " + Coord(kChartWidth) +
                      " " + Coord(kChartHeight) + "\" role=\"img\" aria-label=\"" + Escape(title) + "\">";
    svg += "<rect x=\"" + Coord(kLeft) + "\" y=\"" + Coord(kTop) + "\" width=\"" + Coord(plotWidth) + "\" height=\"" +
           Coord(plotBottom - kTop) + "\" fill=\"#fafafa\" stroke=\"#999\"/>";
    // A missing side of the band runs to the plot's edge. With only a max, the band spans from the
    // max down to the foot. The height is clamped at zero, so a min drawn above the max gives an
    // empty band rather than a negative one.
    if (limits.any()) {
        const double top = limits.max ? scale.Y(*limits.max) : kTop;
        const double bottom = limits.min ? scale.Y(*limits.min) : plotBottom;
        svg += "<rect class=\"limit-band\" x=\"" + Coord(kLeft) + "\" y=\"" + Coord(top) + "\" width=\"" +
               Coord(plotWidth) + "\" height=\"" + Coord(std::max(0.0, bottom - top)) +
               "\" fill=\"#2e7d32\" fill-opacity=\"0.12\"/>";
        for (const std::optional<double>& bound : {limits.min, limits.max}) {
            if (bound)
                svg += "<line class=\"limit\" x1=\"" + Coord(kLeft) + "\" x2=\"" + Coord(kLeft + plotWidth) +
                       "\" y1=\"" + Coord(scale.Y(*bound)) + "\" y2=\"" + Coord(scale.Y(*bound)) +
                       "\" stroke=\"#2e7d32\"/>" + Text(kLeft - 4, scale.Y(*bound) + 3, Num(*bound));
        }
    }
    // The marginal lines are drawn on their own, with or without min or max.
    for (const std::optional<double>& bound : {limits.marginalMin, limits.marginalMax}) {
        if (bound)
            svg += "<line class=\"marginal\" x1=\"" + Coord(kLeft) + "\" x2=\"" + Coord(kLeft + plotWidth) +
                   "\" y1=\"" + Coord(scale.Y(*bound)) + "\" y2=\"" + Coord(scale.Y(*bound)) +
                   "\" stroke=\"#ef6c00\" stroke-dasharray=\"4 3\"/>";
    }
    // The axis labels show the scale's padded ends, not the data's extremes.
    svg += Text(kLeft - 4, kTop + 8, Num(scale.high)) + Text(kLeft - 4, plotBottom, Num(scale.low));
    svg += Text(kLeft, kChartHeight - 8, "cycle 1", "start") +
           Text(kLeft + plotWidth, kChartHeight - 8, "cycle " + std::to_string(values.size())) +
           Text(kLeft + plotWidth / 2, kChartHeight - 8, title + " (" + units + ")", "middle");

    // A non-finite value breaks the line, and the next finite value starts a new subpath with M.
    // Values 1, NaN, 3, 4 give "M… M… L…".
    std::string path;
    bool drawing = false;
    for (std::size_t i = 0; i < values.size(); ++i) {
        if (!std::isfinite(values[i])) {
            drawing = false;
            continue;
        }
        path += (drawing ? "L" : "M") + Coord(x(i)) + " " + Coord(scale.Y(values[i]));
        drawing = true;
    }
    if (!path.empty())
        svg += "<path class=\"values\" d=\"" + path + "\" fill=\"none\" stroke=\"#1565c0\" stroke-width=\"1\"/>";
    int marked = 0;
    // failed is indexed alongside values, so it must be at least as long. HtmlReport fills both
    // from the same figures. At most kMarkedFailures circles are drawn.
    for (std::size_t i = 0; i < values.size() && marked < kMarkedFailures; ++i) {
        if (!failed[i])
            continue;
        ++marked;
        // A failed cycle with no value, such as a missed grip, is drawn 3 units above the foot.
        const double y = std::isfinite(values[i]) ? scale.Y(values[i]) : plotBottom - 3;
        svg += "<circle class=\"failed\" cx=\"" + Coord(x(i)) + "\" cy=\"" + Coord(y) + "\" r=\"2.5\" fill=\"#c62828\"/>";
    }
    return svg + "</svg>";
}

// How the opening at grip was spread: bars over even bins, the limits
// marked.
std::string Histogram(const std::vector<float>& values, const Limits& limits)
{
    // Non-finite values are dropped first, so missed grips neither stretch the range nor fill a
    // bin.
    std::vector<float> finite;
    for (float value : values) {
        if (std::isfinite(value))
            finite.push_back(value);
    }
    const Scale range = ScaleFor(finite, limits);
    const double plotWidth = kChartWidth - kLeft - kRight;
    const double plotBottom = kChartHeight - kBottom;
    std::vector<int> bins(kHistogramBins, 0);
    // The range comes from ScaleFor, which always leaves room, so the width is never zero. From
    // 288.4 at 0.9667 a bin, the value 300 falls in bin int(11.6 / 0.9667) = 12. The clamp keeps
    // rounding at the ends inside 0 to 23.
    const double binWidth = (range.high - range.low) / kHistogramBins;
    for (float value : finite)
        ++bins[std::clamp(int((value - range.low) / binWidth), 0, kHistogramBins - 1)];
    // The minimum of 1 lets an empty histogram divide safely. In that case it draws no bars.
    const int tallest = std::max(1, *std::max_element(bins.begin(), bins.end()));
    const auto x = [&](double value) { return kLeft + plotWidth * (value - range.low) / (range.high - range.low); };
    std::string svg = "<svg xmlns=\"http://www.w3.org/2000/svg\" class=\"histogram\" viewBox=\"0 0 " +
                      Coord(kChartWidth) + " " + Coord(kChartHeight) +
                      "\" role=\"img\" aria-label=\"histogram of the opening at grip\">";
    svg += "<rect x=\"" + Coord(kLeft) + "\" y=\"" + Coord(kTop) + "\" width=\"" + Coord(plotWidth) + "\" height=\"" +
           Coord(plotBottom - kTop) + "\" fill=\"#fafafa\" stroke=\"#999\"/>";
    for (int i = 0; i < kHistogramBins; ++i) {
        if (bins[i] == 0)
            continue;
        const double height = (plotBottom - kTop) * bins[i] / tallest;
        // Each bar starts half a unit in and is one unit narrower than its bin, which is 614 / 24
        // ≈ 25.6, so neighbours show a gap. The count appears as the bar's tooltip.
        svg += "<rect class=\"bin\" x=\"" + Coord(x(range.low + i * binWidth) + 0.5) + "\" y=\"" +
               Coord(plotBottom - height) + "\" width=\"" + Coord(std::max(0.5, plotWidth / kHistogramBins - 1)) +
               "\" height=\"" + Coord(height) + "\" fill=\"#1565c0\"><title>" + std::to_string(bins[i]) +
               "</title></rect>";
    }
    // Only min and max get vertical lines here. The marginal bounds still widen the range through
    // ScaleFor.
    for (const std::optional<double>& bound : {limits.min, limits.max}) {
        if (bound)
            svg += "<line class=\"limit\" x1=\"" + Coord(x(*bound)) + "\" x2=\"" + Coord(x(*bound)) + "\" y1=\"" +
                   Coord(kTop) + "\" y2=\"" + Coord(plotBottom) + "\" stroke=\"#2e7d32\" stroke-width=\"1.5\"/>";
    }
    // The vertical axis runs from 0 to the count of the tallest bin.
    svg += Text(kLeft - 4, kTop + 8, std::to_string(tallest)) + Text(kLeft - 4, plotBottom, "0");
    svg += Text(kLeft, kChartHeight - 8, Num(range.low), "start") +
           Text(kLeft + plotWidth, kChartHeight - 8, Num(range.high)) +
           Text(kLeft + plotWidth / 2, kChartHeight - 8, "opening at grip (counts), cycles a bin", "middle");
    return svg + "</svg>";
}

// Cells are inserted as given, so callers escape any text before passing it.
std::string Row(const std::vector<std::string>& cells, const char* cell = "td")
{
    std::string row = "<tr>";
    for (const std::string& text : cells)
        row += std::string("<") + cell + ">" + text + "</" + cell + ">";
    return row + "</tr>";
}

// An open side shows as an ellipsis: a window with only a min of 10 reads "10 … …".
std::string Window(const OpeningWindow& window)
{
    if (!window.min && !window.max)
        return "any";
    return (window.min ? Num(*window.min) : std::string("…")) + " … " + (window.max ? Num(*window.max) : std::string("…"));
}

// The marginal bounds are placed as min and max of a second Limits, so Validator words them the
// same way. Marginal 290 and 310 read "marginal 290 <= x <= 310", with < escaped. A measurement
// with only marginal bounds shows a dash and then that line.
std::string LimitsText(const Limits& limits)
{
    std::string text = limits.any() ? Escape(Validator(limits)) : std::string("–");
    const Limits marginal{limits.marginalMin, limits.marginalMax, {}, {}};
    if (marginal.any())
        text += "<br/><span class=\"small\">marginal " + Escape(Validator(marginal)) + "</span>";
    return text;
}

}  // namespace

// The outcome name serves as the verdict's text, its CSS class and part of the title. The section
// ids let the XML be read back by section.
QByteArray HtmlReport(const RunSummary& summary, const Verdict& verdict, const RunTimes& times)
{
    const GripPlan& plan = summary.plan();
    const std::string outcome = OutcomeName(verdict.outcome);
    std::string html = "<!DOCTYPE html>\n<html xmlns=\"http://www.w3.org/1999/xhtml\" lang=\"en\"><head>"
                       "<meta charset=\"utf-8\"/><title>Grip test " +
                       Escape(plan.dut) + " " + outcome + "</title><style>" + Style() + "</style></head><body>";
    html += "<header><h1>Grip test report</h1><div class=\"verdict " + outcome + "\" id=\"verdict\">" + outcome + "</div>";
    if (!verdict.reasons.empty()) {
        html += "<ul class=\"reasons\">";
        for (const std::string& reason : verdict.reasons)
            html += "<li>" + Escape(reason) + "</li>";
        html += "</ul>";
    }
    html += "</header>";

    html += "<section id=\"run\"><h2>Unit and run</h2><table>";
    // Empty plan texts are shown as a dash.
    html += Row({"Unit (serial number)", Escape(plan.dut.isEmpty() ? QStringLiteral("–") : plan.dut),
                 "Board address", std::to_string(times.boardAddress)});
    html += Row({"Station", Escape(plan.station.isEmpty() ? QStringLiteral("–") : plan.station), "Operator",
                 Escape(plan.operatorName.isEmpty() ? QStringLiteral("–") : plan.operatorName)});
    html += Row({"Started (UTC)", record::UtcStamp(times.startUtcMs), "Ended (UTC)", record::UtcStamp(times.endUtcMs)});
    // Reads as cycles done of cycles planned, since a run can end early.
    html += Row({"Cycles", std::to_string(summary.cycles()) + " of " + std::to_string(plan.cycles), "Speed / force",
                 std::to_string(plan.speed) + " / " + std::to_string(plan.force)});
    html += Row({"Hold / pause", std::to_string(plan.holdMs) + " ms / " + std::to_string(plan.pauseMs) + " ms",
                 "Status sampled every", std::to_string(plan.sampleMs) + " ms"});
    html += Row({"Part's opening window", Window(plan.partWindow), "Missed / slipped / failed",
                 std::to_string(summary.missed()) + " / " + std::to_string(summary.slipped()) + " / " +
                     std::to_string(summary.failed())});
    html += "</table></section>";

    html += "<section id=\"measurements\"><h2>Measurements</h2><table>";
    html += Row({"Measurement", "Limits", "n", "Mean", "σ", "Min", "Max", "Cpk", "Failed", "Outcome"}, "th");
    for (Measure measure : kMeasures) {
        const Statistic& statistic = summary.StatisticOf(measure);
        const bool measured = statistic.count() > 0;
        // FAIL when any cycle failed this measure or the summary judges it failed. Otherwise PASS
        // once anything was measured, and UNSET when nothing was.
        const std::string result = summary.FailuresOf(measure) > 0 || summary.JudgeSummary(measure) == Judgement::Fail
                                       ? "FAIL"
                                   : measured ? "PASS"
                                              : "UNSET";
        html += "<tr><td>" + std::string(MeasureTitle(measure)) + " (" + MeasureUnits(measure) + ")</td><td>" +
                LimitsText(plan.LimitsOf(measure)) + "</td><td class=\"n\">" + std::to_string(statistic.count()) +
                "</td><td class=\"n\">" + (measured ? Num(statistic.mean()) : "–") + "</td><td class=\"n\">" +
                (measured ? Num(statistic.sigma(), "%.3g") : "–") + "</td><td class=\"n\">" +
                (measured ? Num(statistic.min()) : "–") + "</td><td class=\"n\">" +
                (measured ? Num(statistic.max()) : "–") + "</td><td class=\"n\">" +
                Optional(summary.CpkOf(measure), "%.2f") + "</td><td class=\"n\">" +
                std::to_string(summary.FailuresOf(measure)) + "</td><td class=\"o-" + result + "\">" + result +
                "</td></tr>";
    }
    html += "</table>";
    // The mean ± spread appears only when the summary gives a repeatability. The allowed spread
    // and the least Cpk are appended only when the plan sets them.
    const Statistic& opening = summary.StatisticOf(Measure::OpeningAtGrip);
    html += "<p id=\"repeatability\">Repeatability of the opening at grip: " +
            (summary.OpeningRepeatability() ? Num(opening.mean(), "%.1f") + " ± " +
                                                  Num(*summary.OpeningRepeatability(), "%.2f") + " counts (mean ± 3σ)"
                                            : std::string("– (fewer than two grips)")) +
            (plan.summaryLimits.maxOpeningRepeatability
                 ? "; allowed ± " + Num(*plan.summaryLimits.maxOpeningRepeatability)
                 : std::string()) +
            (plan.summaryLimits.minCpk ? "; Cpk at least " + Num(*plan.summaryLimits.minCpk) : std::string()) + ".</p>";
    html += "</section>";

    // The three vectors are filled in step from the same figures, which the per-index marking in
    // CycleChart relies on.
    std::vector<float> gripMs;
    std::vector<float> openings;
    std::vector<bool> failed;
    for (const CycleFigure& figure : summary.figures()) {
        gripMs.push_back(figure.gripMs);
        openings.push_back(figure.openingAtGrip);
        failed.push_back(figure.failed);
    }
    html += "<section id=\"charts\"><h2>Cycle by cycle</h2>";
    html += CycleChart("grip time", gripMs, failed, plan.LimitsOf(Measure::GripTime), "ms");
    html += CycleChart("opening at grip", openings, failed, plan.LimitsOf(Measure::OpeningAtGrip), "counts");
    html += "<p class=\"small\">Shaded: the band the limits allow; dashed: the marginal bounds; red: failed cycles "
            "(a missed grip is marked at the foot).</p></section>";
    html += "<section id=\"histogram\"><h2>Opening at grip</h2>" + Histogram(openings, plan.LimitsOf(Measure::OpeningAtGrip)) +
            "</section>";

    html += "<section id=\"failed\"><h2>Failed cycles</h2>";
    if (summary.failedCycles().empty()) {
        html += "<p>None.</p>";
    } else {
        html += "<table>" + Row({"Cycle", "Why"}, "th");
        for (const FailedCycle& cycle : summary.failedCycles())
            html += Row({std::to_string(cycle.cycle), Escape(cycle.reasons)});
        html += "</table>";
        // The listed failed cycles can be fewer than the failed count, and the rest are only
        // counted. With 450 failed and 400 listed, this reads "and 50 more".
        const int untold = summary.failed() - static_cast<int>(summary.failedCycles().size());
        if (untold > 0)
            html += "<p>and " + std::to_string(untold) + " more (see the record and the cycles' CSV).</p>";
    }
    html += "</section></body></html>\n";
    return QByteArray::fromStdString(html);
}

// Truncate replaces a report already at the path. A failure to open, write or flush puts the path
// and QFile's reason in *error, which must not be null.
bool WriteHtmlReport(const QString& path, const RunSummary& summary, const Verdict& verdict, const RunTimes& times,
                     QString* error)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        file.write(HtmlReport(summary, verdict, times)) < 0 || !file.flush()) {
        *error = QStringLiteral("cannot write the report %1: %2").arg(path, file.errorString());
        return false;
    }
    return true;
}

}  // namespace griptest
