#pragma once
// The commands and options of varnexctl as data: the parser checks against
// it, and the help text (and with it the man page) is written from it.

#include "ctl/CtlRequest.h"

#include <optional>
#include <vector>

namespace ctl {

struct CommandSpec {
    Command command;
    const char* name;
    const char* arguments;  // after the name in the help, e.g. "HEX..."
    const char* help;
};

struct OptionSpec {
    const char* name;       // without the leading dashes
    const char* valueName;  // nullptr for a switch
    QString help;
    std::vector<Command> commands;  // the commands it applies to
};

const std::vector<CommandSpec>& CommandSpecs();
// An option's name may come twice, for commands that read it differently
// (grab --hold is a switch, test --hold MS a duration).
const std::vector<OptionSpec>& OptionSpecs();

const CommandSpec* FindCommand(const QString& name);
bool OptionApplies(const OptionSpec& option, Command command);
// The table entry of the option `name` as `command` reads it: its own, else the
// first of that name.
const OptionSpec& OptionFor(const QString& name, std::optional<Command> command);

}  // namespace ctl
