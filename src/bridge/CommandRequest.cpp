/*
 * Reads a command payload from the broker into a CommandRequest and stops at the first problem,
 * leaving its text in error. ReadCommandRequest checks the JSON shape and the id, then the
 * optional time's age, then ReadCommand. ReadCommand hands "test" to the plan reader, or finds the
 * name in protocol::kCommandTypes, refuses unknown keys and reads each field in the table's order.
 * A non-empty string id is kept even when the command is refused, so the result can carry it.
 */
#include "bridge/CommandRequest.h"

#include "griptest/PlanFile.h"
#include "protocol/Commands.h"
#include "record/UtcTime.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>

#include <cmath>

namespace bridge {

namespace {

const QString kId = QStringLiteral("id");
const QString kCommand = QStringLiteral("command");
const QString kTime = QStringLiteral("time");
const QString kTest = QStringLiteral("test");

QString KnownCommands()
{
    // The command table's names plus "test", for the unknown-command message.
    QStringList names;
    for (const protocol::FrameType& type : protocol::kCommandTypes)
        names << QLatin1String(type.name);
    names << kTest;
    return names.join(QStringLiteral(", "));
}

// Empty when the command was sent at most kMaxCommandAgeMs before `nowMs`;
// a time that lies further ahead than that is refused too, as a clock that
// cannot be trusted to tell the command's age.
QString CheckAge(const QJsonValue& time, std::int64_t nowMs)
{
    // A non-string value gives an empty text here; isString is checked in the condition below.
    const std::string text = time.toString().toStdString();
    const auto read = record::ReadUtcStamp(text);
    // The stamp must take up the whole string, so any trailing text after a valid stamp is
    // refused.
    if (!time.isString() || !read || read->length != text.size())
        return QStringLiteral("time must be UTC with milliseconds, as 2026-12-16T02:11:12.345Z");
    // With nowMs 10000, a stamp at 7500 gives age 2500 > 2000 and is stale; one at 12500 gives age
    // -2500, refused as ahead. An age of exactly 2000 passes.
    const std::int64_t age = nowMs - read->msSinceEpoch;
    if (age > kMaxCommandAgeMs)
        return QStringLiteral("stale: sent %1 ms ago, more than %2 ms").arg(age).arg(kMaxCommandAgeMs);
    if (-age > kMaxCommandAgeMs)
        return QStringLiteral("time lies %1 ms ahead of the station's clock").arg(-age);
    return {};
}

// Empty when `value` is a whole number the field takes; `*out` is then set.
QString ReadField(const protocol::PayloadField& field, const QJsonValue& value, int* out)
{
    const QString name = QLatin1String(field.name);
    if (value.isUndefined())
        return QStringLiteral("%1 is missing").arg(name);
    // NaN for anything not a number, so the whole-number test below also fails it.
    const double number = value.toDouble(std::nan(""));
    // 3.5 floors to 3, which differs, so it is refused.
    if (!value.isDouble() || std::floor(number) != number)
        return QStringLiteral("%1 must be a whole number").arg(name);
    // Both ends of the field's range are allowed.
    if (number < field.range.low || number > field.range.high)
        return QStringLiteral("%1 %2 is out of range %3~%4").arg(name).arg(number).arg(field.range.low).arg(field.range.high);
    *out = static_cast<int>(number);
    return {};
}

// "test": the object's other members read as a plan file is read, over the
// plan's defaults, and the default limits where the plan names none.
QString ReadTestPlan(QJsonObject object, CommandRequest& request)
{
    // The envelope's keys are removed so that the plan reader sees only plan fields; the object is
    // a copy, so the caller's is untouched.
    object.remove(kId);
    object.remove(kCommand);
    object.remove(kTime);
    // "cycles" is required here even though a plan has defaults for its other fields.
    if (!object.contains(QStringLiteral("cycles")))
        return QStringLiteral("test needs \"cycles\"");
    griptest::GripPlan plan;
    QString error;
    // Round-tripped through JSON bytes so that the test is read by the same reader as a plan file.
    if (!griptest::ReadPlan(QJsonDocument(object).toJson(QJsonDocument::Compact), &plan, &error))
        return QStringLiteral("test: %1").arg(error);
    plan.FillDefaultLimits();
    // code stays 0 for a test; the plan is what marks it.
    request.plan = plan;
    return {};
}

QString ReadCommand(const QJsonObject& object, CommandRequest& request)
{
    const QJsonValue command = object.value(kCommand);
    if (!command.isString())
        return QStringLiteral("no \"command\" string");
    if (command.toString() == kTest)
        return ReadTestPlan(object, request);
    const protocol::FrameType* type = nullptr;
    // No break, so the last matching name in the table wins.
    for (const protocol::FrameType& candidate : protocol::kCommandTypes) {
        if (command.toString() == QLatin1String(candidate.name))
            type = &candidate;
    }
    if (!type)
        return QStringLiteral("unknown command \"%1\" (known: %2)").arg(command.toString(), KnownCommands());

    // Every key is checked before any value is read, so a misspelt key is refused rather than left
    // out.
    for (auto it = object.begin(); it != object.end(); ++it) {
        bool known = it.key() == kId || it.key() == kCommand || it.key() == kTime;
        for (int i = 0; i < type->fieldCount; ++i)
            known = known || it.key() == QLatin1String(type->fields[i].name);
        if (!known)
            return QStringLiteral("%1 takes no value \"%2\"").arg(command.toString(), it.key());
    }
    // values follow the table's field order; on a failed field they stay partly filled, with error
    // set.
    for (int i = 0; i < type->fieldCount; ++i) {
        int value = 0;
        const QString error = ReadField(type->fields[i], object.value(QLatin1String(type->fields[i].name)), &value);
        if (!error.isEmpty())
            return error;
        request.values.push_back(value);
    }
    // A set-opening command is refused when its second value is not below its first, as 40 then
    // 40.
    if (type->code == protocol::CMD_SET_OPENING && request.values[1] >= request.values[0])
        return QStringLiteral("min must be below max");
    // code is set only once every check has passed.
    request.code = type->code;
    return {};
}

}  // namespace

CommandRequest ReadCommandRequest(const QByteArray& payload, std::int64_t nowMs)
{
    CommandRequest request;
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(payload, &parseError);
    if (parseError.error != QJsonParseError::NoError) {
        request.error = QStringLiteral("malformed JSON: %1 at offset %2").arg(parseError.errorString()).arg(parseError.offset);
        return request;
    }
    if (!document.isObject()) {
        request.error = QStringLiteral("a command is one JSON object");
        return request;
    }
    const QJsonObject object = document.object();
    request.id = object.value(kId);
    // An id that is not a non-empty string is reported as null in the result.
    if (!request.id.isString() || request.id.toString().isEmpty()) {
        request.id = QJsonValue::Null;
        request.error = QStringLiteral("no \"id\" string");
        return request;
    }
    // time is optional: without it no age check is made.
    if (object.contains(kTime)) {
        request.error = CheckAge(object.value(kTime), nowMs);
        if (!request.accepted())
            return request;
    }
    request.error = ReadCommand(object, request);
    return request;
}

}  // namespace bridge
