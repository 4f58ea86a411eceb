/*
 * Turns varnexctl's argument list into a ParsedCommandLine. Parse tries one parser for each
 * command, built from the option table so that an option with two meanings (--hold is a switch for
 * grab and a number of milliseconds for test) is read the way that command reads it. It keeps the
 * first parser whose first word names its own command. ParseCommandLine then refuses repeated
 * options, answers help and version, finds the command, refuses options that do not go with it,
 * reads send's hex body and hands everything else to CheckValues. Every refusal is a Failure built
 * by Usage.
 */
#include "ctl/CommandLine.h"

#include "protocol/CommandLimits.h"
#include "ctl/CommandTable.h"
#include "ctl/Failure.h"
#include "griptest/PlanFile.h"
#include "protocol/Protocol.h"

#include <QCommandLineParser>

#include <algorithm>
#include <memory>

namespace ctl {

namespace {

// Returns the Failure rather than throwing it, so callers write `throw Usage(...)`. Every usage
// message ends with the pointer to --help.
Failure Usage(const QString& message)
{
    return Failure(kExitUsage, message + QStringLiteral("\n(varnexctl --help shows every command and option)"));
}

// A whole decimal number in the range, or a message that names the option
// and the range.
int ReadNumber(const QCommandLineParser& parser, const char* name, protocol::ValueRange range)
{
    const QString text = parser.value(QLatin1String(name));
    bool ok = false;
    // The text is trimmed, so " 50" is accepted. Base 10 refuses "0x32", and ok is false for text
    // outside int's range. For example, --speed abc fails here, and the message names --speed, abc
    // and the range's low and high.
    const int value = text.trimmed().toInt(&ok, 10);
    if (!ok || !range.Contains(value))
        throw Usage(QStringLiteral("--%1 %2 is not a whole number from %3 to %4")
                        .arg(QLatin1String(name), text)
                        .arg(range.low)
                        .arg(range.high));
    return value;
}

void ReadNumberIfSet(const QCommandLineParser& parser, const char* name, protocol::ValueRange range, int* value)
{
    // When the option is absent, *value keeps whatever the caller put there, which is how defaults
    // and plan values survive.
    if (parser.isSet(QLatin1String(name)))
        *value = ReadNumber(parser, name, range);
}

OutputFormat ReadFormat(const QString& text)
{
    // Only exact, case-sensitive words are taken, so "JSON" is refused.
    if (text == QLatin1String("text"))
        return OutputFormat::Text;
    if (text == QLatin1String("json"))
        return OutputFormat::Json;
    if (text == QLatin1String("csv"))
        return OutputFormat::Csv;
    throw Usage(QStringLiteral("--format %1: choose text, json or csv").arg(text));
}

bool IsHexDigit(QChar c)
{
    return (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || (c >= QLatin1Char('a') && c <= QLatin1Char('f'))
           || (c >= QLatin1Char('A') && c <= QLatin1Char('F'));
}

// Each argument one or more bytes as pairs of hexadecimal digits and nothing
// else: "01 05 10" or "010510"; no sign, space or prefix.
std::vector<std::uint8_t> ReadBody(const QStringList& arguments)
{
    std::vector<std::uint8_t> body;
    for (const QString& word : arguments) {
        // Each word is checked whole before any byte is taken from it. "0514" gives 0x05 and 0x14.
        // "5" fails for its odd length, "0x05" fails on the x, and an empty word fails too.
        if (word.isEmpty() || word.size() % 2 != 0 || !std::all_of(word.begin(), word.end(), IsHexDigit))
            throw Usage(QStringLiteral("send: %1 is not one or more bytes as pairs of hexadecimal digits "
                                       "(such as 01 or 0514)")
                            .arg(word));
        for (int at = 0; at < word.size(); at += 2)
            body.push_back(static_cast<std::uint8_t>(word.mid(at, 2).toUInt(nullptr, 16)));
    }
    // The body must have at least the address, LEN and code bytes. Its upper bound leaves room in
    // the frame buffer for the three bytes added around it.
    constexpr std::size_t kLongestBody = protocol::kFrameBufferSize - 3;  // header and checksum around it
    if (body.size() < 3 || body.size() > kLongestBody)
        throw Usage(QStringLiteral("send takes the address, LEN, code and payload: 3 to %1 bytes").arg(kLongestBody));
    return body;
}

// An option given twice would leave one of its values unused without a
// word: which one the script meant is not for us to guess.
void RefuseRepeatedOptions(const QCommandLineParser& parser)
{
    QStringList seen;
    // optionNames lists a name once for each time it was given, so a second sighting means a
    // repeat. A one-letter name is written with one dash (-h), a longer one with two, for example
    // "--port is given more than once".
    for (const QString& name : parser.optionNames()) {
        if (seen.contains(name))
            throw Usage(QStringLiteral("%1%2 is given more than once")
                            .arg(name.size() == 1 ? QStringLiteral("-") : QStringLiteral("--"), name));
        seen << name;
    }
}

// The port named, or empty when --port is left out; --port '' names none,
// which a script with an unset variable ("--port $PORT") would otherwise
// get away with.
QString ReadPort(const QCommandLineParser& parser)
{
    // The port is returned untrimmed. Only a value that is all blank is refused.
    if (!parser.isSet(QStringLiteral("port")))
        return {};
    const QString port = parser.value(QStringLiteral("port"));
    if (port.trimmed().isEmpty())
        throw Usage(QStringLiteral("--port '%1' names no port: give a port's name or path, or leave --port out "
                                   "when exactly one port is listed")
                        .arg(port));
    return port;
}

bool NeedsReply(const CtlRequest& request)
{
    // These are the commands that wait for a board's answer. Grab counts only with --wait.
    // CheckValues uses this list to refuse the broadcast address.
    return request.command == Command::Status || request.command == Command::ReadOpening
           || request.command == Command::Test || (request.command == Command::Grab && request.wait);
}

// A text option's value, refused when it is empty.
void ReadTextIfSet(const QCommandLineParser& parser, const char* name, QString* value)
{
    if (!parser.isSet(QLatin1String(name)))
        return;
    const QString text = parser.value(QLatin1String(name));
    if (text.trimmed().isEmpty())
        throw Usage(QStringLiteral("--%1 '%2' is empty").arg(QLatin1String(name), text));
    *value = text;
}

// test: the plan file first, then the options over it, then the default
// limits where neither named any; a plan that cannot run is refused here.
void CheckTestValues(const QCommandLineParser& parser, CtlRequest* request)
{
    // A hold or pause lasts from 0 ms up to one hour.
    constexpr protocol::ValueRange kDurationRange{0, 3600 * 1000};
    griptest::GripPlan& plan = request->plan;
    QString planFile;
    ReadTextIfSet(parser, "plan", &planFile);
    // Without a plan file, --cycles is the only source of a cycle count, so one of the two is
    // required.
    if (planFile.isEmpty() && !parser.isSet(QStringLiteral("cycles")))
        throw Usage(QStringLiteral("test needs --cycles N or a --plan file"));
    QString error;
    // The plan file is read first, so that every option read below overrides its field.
    if (!planFile.isEmpty() && !griptest::ReadPlanFile(planFile, &plan, &error))
        throw Usage(error);

    ReadNumberIfSet(parser, "cycles", {1, 1000000}, &plan.cycles);
    ReadNumberIfSet(parser, "speed", protocol::kSpeedRange, &plan.speed);
    ReadNumberIfSet(parser, "force", protocol::kForceRange, &plan.force);
    ReadNumberIfSet(parser, "hold", kDurationRange, &plan.holdMs);
    ReadNumberIfSet(parser, "pause", kDurationRange, &plan.pauseMs);
    ReadNumberIfSet(parser, "sample", {1, 1000}, &plan.sampleMs);
    ReadTextIfSet(parser, "dut", &plan.dut);
    ReadTextIfSet(parser, "station", &plan.station);
    ReadTextIfSet(parser, "operator", &plan.operatorName);
    ReadTextIfSet(parser, "report", &request->reportFolder);
    // Default limits are filled only after the file and the options have both had their say.
    // PlanProblem then judges the whole plan, and its message is prefixed with the plan file's
    // name when one was read.
    plan.FillDefaultLimits();
    const QString problem = griptest::PlanProblem(plan);
    if (!problem.isEmpty())
        throw Usage(planFile.isEmpty() ? problem : QStringLiteral("%1: %2").arg(planFile, problem));
}

void CheckValues(const QCommandLineParser& parser, const CommandSpec& spec, CtlRequest* request)
{
    // Millisecond values may go up to one day. A count may go from 1 up to INT_MAX.
    constexpr protocol::ValueRange kMillisecondsRange{0, 24 * 3600 * 1000};
    constexpr protocol::ValueRange kCountRange{1, 2147483647};

    if (parser.isSet(QStringLiteral("format")))
        request->format = ReadFormat(parser.value(QStringLiteral("format")));
    // For test, --hold is a duration that CheckTestValues puts into plan.holdMs, so the switch
    // meaning is kept only for grab.
    request->hold = spec.command == Command::Grab && parser.isSet(QStringLiteral("hold"));
    request->wait = parser.isSet(QStringLiteral("wait"));
    request->watch = parser.isSet(QStringLiteral("watch"));
    request->port = ReadPort(parser);

    // For test, --force and --speed are also read again below into the request's own fields, with
    // the same ranges.
    if (spec.command == Command::Test)
        CheckTestValues(parser, request);
    // The grab reads the force threshold before the speed, as the console does.
    ReadNumberIfSet(parser, "force", protocol::kForceRange, &request->force);
    ReadNumberIfSet(parser, "speed", protocol::kSpeedRange, &request->speed);

    if (spec.command == Command::SetOpening) {
        // Both limits are required together, and MIN must be strictly below MAX, so --max 100
        // --min 100 is refused.
        if (!parser.isSet(QStringLiteral("max")) || !parser.isSet(QStringLiteral("min")))
            throw Usage(QStringLiteral("set-opening needs both --max and --min"));
        request->max = ReadNumber(parser, "max", protocol::kOpeningRange);
        request->min = ReadNumber(parser, "min", protocol::kOpeningRange);
        if (request->min >= request->max)
            throw Usage(QStringLiteral("--min %1 must be below --max %2").arg(request->min).arg(request->max));
    }

    ReadNumberIfSet(parser, "board", protocol::kBoardIdRange, &request->board);
    // grab --wait swaps in its own defaults before --timeout and --interval are read, so explicit
    // values still win over them.
    if (request->command == Command::Grab && request->wait) {
        request->timeoutMs = kDefaultWaitTimeoutMs;
        request->intervalMs = kDefaultWaitIntervalMs;
    }
    // A timeout of 0 is refused, while an interval of 0 is allowed: it asks again as soon as a
    // reply is in.
    ReadNumberIfSet(parser, "timeout", {1, kMillisecondsRange.high}, &request->timeoutMs);
    ReadNumberIfSet(parser, "interval", kMillisecondsRange, &request->intervalMs);
    if (parser.isSet(QStringLiteral("count"))) {
        request->count = ReadNumber(parser, "count", kCountRange);
    }

    // --count also goes with monitor. This check only keeps status from taking --interval or
    // --count without --watch.
    if (request->command == Command::Status && !request->watch
        && (parser.isSet(QStringLiteral("interval")) || parser.isSet(QStringLiteral("count"))))
        throw Usage(QStringLiteral("--interval and --count go with status --watch"));
    if (request->command == Command::Grab && !request->wait && parser.isSet(QStringLiteral("interval")))
        throw Usage(QStringLiteral("--interval goes with grab --wait"));
    // The message names "grab --wait" rather than plain grab, because only the waiting form needs
    // a reply.
    if (request->board == protocol::BOARD_ID_BROADCAST && NeedsReply(*request))
        throw Usage(QStringLiteral("%1 needs a reply, and no board answers the broadcast address 255: "
                                   "give --board 1..254")
                        .arg(request->command == Command::Grab ? QStringLiteral("grab --wait")
                                                               : QLatin1String(spec.name)));
}

// A parser that knows every option as `command` reads it (a switch, or
// one taking a value).
std::unique_ptr<QCommandLineParser> ParserFor(std::optional<Command> command)
{
    auto parser = std::make_unique<QCommandLineParser>();
    // help and version are not in the option table, so they are added here for every command.
    parser->addOption(QCommandLineOption(QStringList{QStringLiteral("h"), QStringLiteral("help")}));
    parser->addOption(QCommandLineOption(QStringLiteral("version")));
    QStringList added;
    for (const OptionSpec& listed : OptionSpecs()) {
        const QString name = QLatin1String(listed.name);
        // The table lists some names more than once (hold). Each name is added once, with the
        // meaning OptionFor picks for `command`, or the first listed when there is no command.
        if (added.contains(name))
            continue;
        added << name;
        const OptionSpec& option = OptionFor(name, command);
        if (option.valueName)
            parser->addOption(QCommandLineOption(name, QString(), QLatin1String(option.valueName)));
        else
            parser->addOption(QCommandLineOption(name));
    }
    return parser;
}

// The command line read as the command it names reads it: for each command
// in turn, its options taken out, the first word left names it. Without
// such a command (none given, or none known) it is read with the first
// meaning of each option, for the help, the version and the errors.
std::unique_ptr<QCommandLineParser> Parse(const QStringList& arguments)
{
    // Commands are tried in table order. For "test --hold 500 --cycles 3", grab's parser takes
    // --hold as a switch, leaving "test" and "500" as words, so the first word does not name grab.
    // Test's parser takes 500 as the value and matches.
    for (const CommandSpec& command : CommandSpecs()) {
        std::unique_ptr<QCommandLineParser> parser = ParserFor(command.command);
        if (parser->parse(arguments) && !parser->positionalArguments().isEmpty()
            && parser->positionalArguments().first() == QLatin1String(command.name))
            return parser;
    }
    // Here no command-specific parse matched. Its parse error, such as an unknown option or a
    // missing value, is what the user sees.
    std::unique_ptr<QCommandLineParser> parser = ParserFor(std::nullopt);
    if (!parser->parse(arguments))
        throw Usage(parser->errorText());
    return parser;
}

}  // namespace

ParsedCommandLine ParseCommandLine(const QStringList& arguments)
{
    // The parser is kept in a unique_ptr that owns it, so the parser lives until ParseCommandLine
    // returns.
    const std::unique_ptr<QCommandLineParser> parsing = Parse(arguments);
    const QCommandLineParser& parser = *parsing;
    RefuseRepeatedOptions(parser);

    ParsedCommandLine parsed;
    if (parser.isSet(QStringLiteral("help"))) {
        parsed.kind = ParsedCommandLine::Kind::Help;
        return parsed;
    }
    if (parser.isSet(QStringLiteral("version"))) {
        parsed.kind = ParsedCommandLine::Kind::Version;
        return parsed;
    }

    QStringList words = parser.positionalArguments();
    if (words.isEmpty())
        throw Usage(QStringLiteral("no command given"));
    // takeFirst removes the command word, which leaves only its arguments in words. The error
    // message therefore reads the name again from positionalArguments.
    const CommandSpec* spec = FindCommand(words.takeFirst());
    if (!spec)
        throw Usage(QStringLiteral("unknown command %1").arg(parser.positionalArguments().first()));
    parsed.request.command = spec->command;

    for (const OptionSpec& option : OptionSpecs()) {
        const QString name = QLatin1String(option.name);
        // The check goes by entry, so a name listed twice is tested twice with the same OptionFor
        // answer. An option is refused only when no meaning of it applies to the command.
        if (parser.isSet(name) && !OptionApplies(OptionFor(name, spec->command), spec->command))
            throw Usage(QStringLiteral("--%1 does not go with %2").arg(QLatin1String(option.name),
                                                                         QLatin1String(spec->name)));
    }
    // Only send takes positional arguments. Any other command given a stray word is refused with
    // the first such word.
    if (spec->command == Command::Send)
        parsed.request.body = ReadBody(words);
    else if (!words.isEmpty())
        throw Usage(QStringLiteral("%1 takes no argument %2").arg(QLatin1String(spec->name), words.first()));

    // The values are checked last, once the command and the set of options are known to fit each
    // other.
    CheckValues(parser, *spec, &parsed.request);
    return parsed;
}

}  // namespace ctl
