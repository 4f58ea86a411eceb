/*
 * Reads a grip plan from JSON into a GripPlan and writes one back out. ReadPlan fills a copy of
 * the caller's plan, so keys left out of the JSON keep the caller's values. It turns away unknown
 * keys at every level and checks each field's type. The whole plan then goes through PlanProblem,
 * and *plan is replaced only after every check passes, so a failed read leaves it untouched.
 * ReadPlanFile adds the file read and a size cap and prefixes every error with the path. PlanJson
 * and LimitsJson go the other way, leaving out unset bounds.
 */
#include "griptest/PlanFile.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QSet>

#include <cmath>

namespace griptest {

namespace {

// Where `offset` lies in `text`, as "line L, column C".
QString Place(const QByteArray& text, int offset)
{
    int line = 1;
    int column = 1;
    for (int i = 0; i < offset && i < text.size(); ++i) {
        if (text[i] == '\n') {
            ++line;
            column = 1;
        } else {
            ++column;
        }
    }
    return QStringLiteral("line %1, column %2").arg(line).arg(column);
}

// Refuses any key of `object` not in `known`, naming it and where it was.
bool OnlyKnown(const QJsonObject& object, const QSet<QString>& known, const QString& where, QString* error)
{
    for (auto it = object.begin(); it != object.end(); ++it) {
        if (!known.contains(it.key())) {
            *error = QStringLiteral("unknown field \"%1\"%2").arg(it.key(), where);
            return false;
        }
    }
    return true;
}

// An absent key leaves *value as it was. A non-number reads as NaN, which fails the floor test, so
// 2.5, "3", true and null are all refused. The 2e9 cap keeps the cast within int.
bool ReadWhole(const QJsonObject& object, const QString& key, int* value, QString* error)
{
    if (!object.contains(key))
        return true;
    const QJsonValue field = object.value(key);
    const double number = field.toDouble(std::nan(""));
    if (!field.isDouble() || number != std::floor(number) || std::fabs(number) > 2e9) {
        *error = QStringLiteral("\"%1\" must be a whole number").arg(key);
        return false;
    }
    *value = static_cast<int>(number);
    return true;
}

// An explicit null clears the bound, which is how a plan file removes a limit the caller's plan
// already had. An absent key keeps it.
bool ReadNumber(const QJsonObject& object, const QString& key, const QString& where, std::optional<double>* value,
                QString* error)
{
    if (!object.contains(key))
        return true;
    const QJsonValue field = object.value(key);
    if (field.isNull()) {
        value->reset();
        return true;
    }
    if (!field.isDouble()) {
        *error = QStringLiteral("\"%1\"%2 must be a number").arg(key, where);
        return false;
    }
    *value = field.toDouble();
    return true;
}

// An empty string is accepted and stored.
bool ReadText(const QJsonObject& object, const QString& key, QString* value, QString* error)
{
    if (!object.contains(key))
        return true;
    if (!object.value(key).isString()) {
        *error = QStringLiteral("\"%1\" must be a text").arg(key);
        return false;
    }
    *value = object.value(key).toString();
    return true;
}

// An absent key is not an object either, so it is refused too. Callers check contains first.
bool ReadObject(const QJsonObject& object, const QString& key, const QString& where, QJsonObject* value,
                QString* error)
{
    if (!object.value(key).isObject()) {
        *error = QStringLiteral("\"%1\"%2 must be an object").arg(key, where);
        return false;
    }
    *value = object.value(key).toObject();
    return true;
}

bool ReadLimits(const QJsonObject& object, const QString& measure, Limits* limits, QString* error)
{
    const QString where = QStringLiteral(" in the limits of %1").arg(measure);
    // The && chain stops at the first failure, leaving that check's message. Each message names
    // the measurement.
    return OnlyKnown(object, {"min", "max", "marginal_min", "marginal_max"}, where, error) &&
           ReadNumber(object, "min", where, &limits->min, error) && ReadNumber(object, "max", where, &limits->max, error) &&
           ReadNumber(object, "marginal_min", where, &limits->marginalMin, error) &&
           ReadNumber(object, "marginal_max", where, &limits->marginalMax, error);
}

// An unset bound is left out rather than written as null.
void PutNumber(QJsonObject* object, const char* key, const std::optional<double>& value)
{
    if (value)
        object->insert(QLatin1String(key), *value);
}

}  // namespace

bool ReadPlan(const QByteArray& json, GripPlan* plan, QString* error)
{
    QJsonParseError parse;
    const QJsonDocument document = QJsonDocument::fromJson(json, &parse);
    if (parse.error != QJsonParseError::NoError) {
        *error = QStringLiteral("not a JSON plan: %1 at %2").arg(parse.errorString(), Place(json, parse.offset));
        return false;
    }
    if (!document.isObject()) {
        *error = QStringLiteral("a plan is a JSON object ({...})");
        return false;
    }
    const QJsonObject root = document.object();
    // Work goes into a copy, so earlier fields never leak into *plan when a later one fails.
    GripPlan read = *plan;
    const QSet<QString> known{"cycles",    "speed",       "force",          "hold_ms", "pause_ms",
                              "sample_ms", "stall_ms",    "timeout_ms",     "opening_tolerance",
                              "part_window", "limits",    "summary_limits", "dut",     "station",
                              "operator"};
    if (!OnlyKnown(root, known, {}, error))
        return false;
    // Every whole-number field goes through the same check and writes straight into the copy.
    const std::pair<const char*, int*> wholes[] = {
        {"cycles", &read.cycles},       {"speed", &read.speed},         {"force", &read.force},
        {"hold_ms", &read.holdMs},      {"pause_ms", &read.pauseMs},    {"sample_ms", &read.sampleMs},
        {"stall_ms", &read.stallMs},    {"timeout_ms", &read.timeoutMs}, {"opening_tolerance", &read.openingTolerance},
    };
    for (const auto& [key, value] : wholes) {
        if (!ReadWhole(root, QLatin1String(key), value, error))
            return false;
    }
    if (!ReadText(root, "dut", &read.dut, error) || !ReadText(root, "station", &read.station, error) ||
        !ReadText(root, "operator", &read.operatorName, error))
        return false;
    if (root.contains("part_window")) {
        QJsonObject window;
        const QString where = QStringLiteral(" in part_window");
        if (!ReadObject(root, "part_window", {}, &window, error) || !OnlyKnown(window, {"min", "max"}, where, error) ||
            !ReadNumber(window, "min", where, &read.partWindow.min, error) ||
            !ReadNumber(window, "max", where, &read.partWindow.max, error))
            return false;
    }
    if (root.contains("limits")) {
        QJsonObject limits;
        if (!ReadObject(root, "limits", {}, &limits, error))
            return false;
        QSet<QString> names;
        for (Measure measure : kMeasures)
            names.insert(QLatin1String(MeasureName(measure)));
        // Unknown measurement names are refused, and the message lists the names that are
        // accepted.
        if (!OnlyKnown(limits, names, QStringLiteral(" in limits (measurements: grip_time_ms, opening_at_grip, "
                                                      "peak_strain, hold_min_strain, hold_drift, release_time_ms)"),
                       error))
            return false;
        for (Measure measure : kMeasures) {
            const QString name = QLatin1String(MeasureName(measure));
            if (!limits.contains(name))
                continue;
            QJsonObject one;
            // The limits are read into the copy's own Limits, so only the bounds given change. A
            // null clears one.
            if (!ReadObject(limits, name, QStringLiteral(" in limits"), &one, error) ||
                !ReadLimits(one, name, &read.LimitsOf(measure), error))
                return false;
        }
    }
    if (root.contains("summary_limits")) {
        QJsonObject summary;
        const QString where = QStringLiteral(" in summary_limits");
        if (!ReadObject(root, "summary_limits", {}, &summary, error) ||
            !OnlyKnown(summary, {"min_cpk", "max_opening_repeatability"}, where, error) ||
            !ReadNumber(summary, "min_cpk", where, &read.summaryLimits.minCpk, error) ||
            !ReadNumber(summary, "max_opening_repeatability", where, &read.summaryLimits.maxOpeningRepeatability,
                        error))
            return false;
    }
    // PlanProblem checks the plan as a whole once every field is read. Its text becomes the error
    // as it stands.
    const QString problem = PlanProblem(read);
    if (!problem.isEmpty()) {
        *error = problem;
        return false;
    }
    *plan = read;
    return true;
}

bool ReadPlanFile(const QString& path, GripPlan* plan, QString* error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("%1: cannot read the plan: %2").arg(path, file.errorString());
        return false;
    }
    // No plan is anywhere near a mebibyte; a larger file is something else.
    const QByteArray json = file.read(1 << 20);
    if (!file.atEnd()) {
        *error = QStringLiteral("%1: too large for a plan").arg(path);
        return false;
    }
    // Parse and check errors get the path in front, as "path: reason".
    if (!ReadPlan(json, plan, error)) {
        *error = path + QStringLiteral(": ") + *error;
        return false;
    }
    return true;
}

QJsonObject LimitsJson(const Limits& limits)
{
    QJsonObject object;
    PutNumber(&object, "min", limits.min);
    PutNumber(&object, "max", limits.max);
    PutNumber(&object, "marginal_min", limits.marginalMin);
    PutNumber(&object, "marginal_max", limits.marginalMax);
    return object;
}

QJsonObject PlanJson(const GripPlan& plan)
{
    // Every whole and text field is always written. part_window, limits and summary_limits are
    // written even when empty, and a measurement with no bounds is left out of limits.
    QJsonObject object{
        {"cycles", plan.cycles},         {"speed", plan.speed},       {"force", plan.force},
        {"hold_ms", plan.holdMs},        {"pause_ms", plan.pauseMs},  {"sample_ms", plan.sampleMs},
        {"stall_ms", plan.stallMs},      {"timeout_ms", plan.timeoutMs}, {"opening_tolerance", plan.openingTolerance},
        {"dut", plan.dut},               {"station", plan.station},   {"operator", plan.operatorName},
    };
    QJsonObject window;
    PutNumber(&window, "min", plan.partWindow.min);
    PutNumber(&window, "max", plan.partWindow.max);
    object.insert("part_window", window);
    QJsonObject limits;
    for (Measure measure : kMeasures) {
        const QJsonObject one = LimitsJson(plan.LimitsOf(measure));
        if (!one.isEmpty())
            limits.insert(QLatin1String(MeasureName(measure)), one);
    }
    object.insert("limits", limits);
    QJsonObject summary;
    PutNumber(&summary, "min_cpk", plan.summaryLimits.minCpk);
    PutNumber(&summary, "max_opening_repeatability", plan.summaryLimits.maxOpeningRepeatability);
    object.insert("summary_limits", summary);
    return object;
}

}  // namespace griptest
