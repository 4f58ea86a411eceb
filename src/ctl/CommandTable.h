#pragma once
// The commands and options of varnexctl as data: the parser checks against
// it, and the help text (and with it the man page) is written from it.

#include "ctl/CtlRequest.h"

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
const std::vector<OptionSpec>& OptionSpecs();

const CommandSpec* FindCommand(const QString& name);
bool OptionApplies(const OptionSpec& option, Command command);

}  // namespace ctl
