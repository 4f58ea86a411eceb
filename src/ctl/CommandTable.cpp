/*
 * Holds the tables the command line is read from and the help is written from. There is one entry
 * per command with its name, argument words and help, and one per option meaning with its value
 * name, help and the commands that take it. An option can be listed more than once with different
 * meanings (hold), and OptionFor picks the meaning for a command. Both tables are function-local
 * statics built on the first call, so references and pointers returned into them stay valid for
 * the rest of the program.
 */
#include "ctl/CommandTable.h"

#include "ctl/SystemWords.h"
#include "protocol/CommandLimits.h"
#include "protocol/LineConstants.h"
#include "protocol/Protocol.h"

#include <algorithm>

namespace ctl {

namespace {

// "1..1000", as the help writes a range.
QString Span(protocol::ValueRange range)
{
    // For example, ValueRange{1, 1000} is written as "1..1000".
    return QStringLiteral("%1..%2").arg(range.low).arg(range.high);
}

}  // namespace

const std::vector<CommandSpec>& CommandSpecs()
{
    // The order is the one Parse tries parsers in. FindCommand returns a pointer into this vector.
    static const std::vector<CommandSpec> commands = {
        {Command::Ports, "ports", "", PortsCommandHelp()},
        {Command::Status, "status", "", "read the opening, strain value and strain threshold once, or with --watch "
                                        "repeatedly, one line per reply with its time"},
        {Command::Release, "release", "", "open the jaws at --speed"},
        {Command::Grab, "grab", "",
         "close the jaws at --speed until the strain reaches --force; --hold grabs continuously; --wait reads "
         "the opening limits, grabs, and polls the status until the grip holds (exit 0), or the jaw stops "
         "without a hold (at MIN, or nothing changing for 300 ms) or --timeout passes (exit 4)"},
        {Command::SetOpening, "set-opening", "",
         "set the opening limits --max and --min and check that the board echoes them"},
        {Command::ReadOpening, "read-opening", "", "print the opening limits MAX and MIN"},
        {Command::Save, "save", "", "store the parameters on the board"},
        {Command::EStop, "estop", "", "emergency stop: sent at once, before anything else, waiting for no reply"},
        {Command::Zero, "zero", "", "zero-position calibration"},
        {Command::Send, "send", "HEX...",
         "send a raw command body (address, LEN, code, payload), each byte as two hexadecimal digits, one or "
         "more bytes an argument (01 01 14, or 010114); the header and checksum are added; prints every reply "
         "that arrives within --timeout"},
        {Command::Monitor, "monitor", "",
         "decode everything that arrives on the port (replies of any address, command frames), one line per "
         "frame with its time; noise, bad checksums and replies carrying a value no board sends are counted and "
         "shown as such; until Ctrl+C or --count"},
        {Command::Test, "test", "",
         "the grip test: --cycles grab/hold/release cycles (or the --plan file's), each measured from status "
         "samples and judged against the plan's limits; one line a cycle as it ends, then a summary line a "
         "measurement (mean, sigma, min, max, Cpk), the counts of missed, slipped and failed cycles, and the "
         "verdict: PASS (exit 0), FAIL with the failed cycles (exit 7), ABORTED with the reason, or ERROR; "
         "Ctrl+C or SIGTERM stops the gripper and ends it ABORTED (exit 130 or 143); with --format csv the "
         "cycles go to stdout as in the cycles' CSV file and the summary and verdict to stderr"},
    };
    return commands;
}

const std::vector<OptionSpec>& OptionSpecs()
{
    using C = Command;
    // Every command that opens the line, and those of them that address one board.
    const std::vector<Command> line = {C::Status, C::Release, C::Grab, C::SetOpening, C::ReadOpening, C::Save,
                                       C::EStop,  C::Zero,    C::Send, C::Monitor,     C::Test};
    const std::vector<Command> addressed = {C::Status, C::Release, C::Grab,  C::SetOpening,
                                            C::ReadOpening, C::Save, C::EStop, C::Zero, C::Test};
    // Appends "; the plan's hold_ms when left out" (or the given field) to test-only help texts.
    const auto plan = [](const char* field) {
        return QStringLiteral("; the plan's %1 when left out").arg(QLatin1String(field));
    };
    // Only --format goes with every command, ports included.
    std::vector<Command> everyCommand = line;
    everyCommand.push_back(C::Ports);

    // Built on the first call only. Later calls return the same table, and the local lists above
    // only matter that first time.
    static const std::vector<OptionSpec> options = {
        {"port", "NAME", PortOptionHelp(), line},
        {"board", "N",
         QStringLiteral("board address %1 (default %2); %3 broadcasts: nothing waits for a reply, so status, "
                        "read-opening and grab --wait are refused")
             .arg(Span(protocol::kBoardIdRange))
             .arg(protocol::BOARD_ID_DEFAULT)
             .arg(protocol::BOARD_ID_BROADCAST),
         addressed},
        {"timeout", "MS",
         QStringLiteral("how long to wait for a reply (default %1); for grab --wait, how long the grip may take "
                        "(default %2)")
             .arg(kDefaultTimeoutMs)
             .arg(kDefaultWaitTimeoutMs),
         line},
        {"format", "FORMAT", "text (default), json (one object per line) or csv (a header line, then one row per line)",
         everyCommand},
        {"speed", "N",
         QStringLiteral("speed %1 (default %2)").arg(Span(protocol::kSpeedRange)).arg(protocol::kDefaultSpeed),
         {C::Release, C::Grab, C::Test}},
        {"force", "N",
         QStringLiteral("force threshold %1 (default %2)").arg(Span(protocol::kForceRange)).arg(protocol::kDefaultForce),
         {C::Grab, C::Test}},
        {"hold", nullptr, "grab: the continuous grab", {C::Grab}},
        {"hold", "MS", QStringLiteral("test: how long each cycle holds the part") + plan("hold_ms"), {C::Test}},
        {"wait", nullptr, "poll the status until the grip holds or the jaw stops", {C::Grab}},
        {"max", "N", QStringLiteral("opening MAX, %1").arg(Span(protocol::kOpeningRange)), {C::SetOpening}},
        {"min", "N", QStringLiteral("opening MIN, %1 and below MAX").arg(Span(protocol::kOpeningRange)),
         {C::SetOpening}},
        {"watch", nullptr, "repeat the status request", {C::Status}},
        {"interval", "MS",
         QStringLiteral("milliseconds from one status request to the next (--watch: default %1, 0 asks again as "
                        "soon as a reply is in; grab --wait: default %2)")
             .arg(kDefaultWatchIntervalMs)
             .arg(kDefaultWaitIntervalMs),
         {C::Status, C::Grab}},
        {"count", "N", "stop after N replies (status --watch) or N frames (monitor)", {C::Status, C::Monitor}},
        {"cycles", "N", QStringLiteral("test: the cycles to run") + plan("cycles"), {C::Test}},
        {"pause", "MS", QStringLiteral("test: the pause between cycles") + plan("pause_ms"), {C::Test}},
        {"sample", "MS", QStringLiteral("test: the status sampling interval") + plan("sample_ms"), {C::Test}},
        {"plan", "FILE",
         "test: the plan file (JSON, described in the README); the options given go over its fields", {C::Test}},
        {"dut", "SERIAL", QStringLiteral("test: the unit's serial number") + plan("dut"), {C::Test}},
        {"station", "NAME", QStringLiteral("test: the test station") + plan("station"), {C::Test}},
        {"operator", "NAME", QStringLiteral("test: who runs the test") + plan("operator"), {C::Test}},
        {"report", "DIR",
         "test: write the record (JSON), the cycles (CSV) and the report (HTML) into DIR, named after the serial "
         "number and the start in UTC, and print their paths",
         {C::Test}},
    };
    return options;
}

const CommandSpec* FindCommand(const QString& name)
{
    // A linear, exact and case-sensitive match on the name. It returns nullptr for an unknown
    // word.
    for (const CommandSpec& spec : CommandSpecs()) {
        if (name == QLatin1String(spec.name))
            return &spec;
    }
    return nullptr;
}

bool OptionApplies(const OptionSpec& option, Command command)
{
    // True only when `command` is in the entry's own list. Another entry of the same name is not
    // consulted.
    return std::find(option.commands.begin(), option.commands.end(), command) != option.commands.end();
}

const OptionSpec& OptionFor(const QString& name, std::optional<Command> command)
{
    // Remembers the first entry with the name, which is returned when there is no command or no
    // entry applies to it. Callers pass only names taken from OptionSpecs, so an entry is found.
    const OptionSpec* first = nullptr;
    for (const OptionSpec& option : OptionSpecs()) {
        if (name != QLatin1String(option.name))
            continue;
        // The first entry whose commands include `command` wins. For test, --hold resolves to the
        // MS meaning even though the switch is listed first.
        if (command && OptionApplies(option, *command))
            return option;
        if (!first)
            first = &option;
    }
    return *first;
}

}  // namespace ctl
