/*
 * Turns the command line into SimOptions, starting from whatever the passed struct already holds.
 * Each argument is matched in turn: numbers go through ParseInt, the board list through
 * ParseBoards and the port name through portdir::IsPublishableName. The first refused argument
 * ends parsing with a message in error. Help and version end it at once with success, and the one
 * rule that spans options is checked only after every argument has been read.
 */
#include "sim/SimOptions.h"

#include "portdir/PublishedPorts.h"

#include <algorithm>
#include <cstdlib>

namespace sim {

namespace {

// Reads a whole base-10 number within [low, high]. The end checks refuse "" and "12x", values past
// the range of long come back clamped and so fail the bounds, and *value is left untouched on any
// refusal.
bool ParseInt(const char* text, int low, int high, int* value)
{
    char* end = nullptr;
    const long parsed = std::strtol(text, &end, 10);
    if (end == text || *end != '\0' || parsed < low || parsed > high)
        return false;
    *value = static_cast<int>(parsed);
    return true;
}

// Addresses separated by commas, each one once: an empty item ("1,", "1,,2")
// or a repeated address (which would answer every request twice) is refused.
bool ParseBoards(const std::string& list, std::vector<int>* boards, std::string* error)
{
    // Cleared first, so the list replaces the default board rather than adding to it; after a
    // refusal it keeps the addresses read so far.
    boards->clear();
    std::size_t start = 0;
    for (;;) {
        const std::size_t comma = list.find(',', start);
        // For "3,7": comma is 1 and item is "3"; start then becomes 2, find gives npos and item is
        // "7", the rest of the string.
        const std::string item = list.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        int address = 0;
        // Also catches an empty list and a leading comma.
        if (item.empty()) {
            *error = "--boards has an empty address in \"" + list + "\"";
            return false;
        }
        if (!ParseInt(item.c_str(), 1, 254, &address)) {
            *error = "--boards takes addresses 1..254 separated by commas";
            return false;
        }
        if (std::find(boards->begin(), boards->end(), address) != boards->end()) {
            *error = "--boards names board " + std::to_string(address) + " twice";
            return false;
        }
        // Appended only after all three checks pass.
        boards->push_back(address);
        // The last item has no comma after it, so this is the only successful exit.
        if (comma == std::string::npos)
            return true;
        start = comma + 1;
    }
}

}  // namespace

const char* SimUsage()
{
    // A string literal, so the pointer stays valid for the whole run.
    return "Usage: varnex-sim [OPTIONS]\n"
           "Plays gripper controller boards on a pseudo-terminal and publishes it as a serial port.\n"
           "Each request is answered as soon as it is read. A command whose payload does not fit\n"
           "its code is ignored, as a board ignores it.\n"
           "  --boards A,B,...          board addresses, 1..254, each once (default 1)\n"
           "  --name NAME               published port name (default SIM1): letters, digits,\n"
           "                            '-', '_' and '.'; refused while a running simulator\n"
           "                            publishes that name\n"
           "  --no-object               no object between the jaws: a grab closes to the MIN\n"
           "                            limit and the strain stays at zero\n"
           "  --bad-checksum-every N    corrupt the checksum of every Nth reply\n"
           "  --split                   write replies one byte at a time\n"
           "  --cut-every N             cut every Nth reply short: it stops after its LEN byte,\n"
           "                            before its checksum, as a reply does that loses its\n"
           "                            end on the line (the rest is never sent)\n"
           "  --noise N                 write N noise bytes before every reply; they never hold\n"
           "                            the reply header's first byte (0xEE)\n"
           "  --header-noise            with --noise: the noise holds the reply header's bytes\n"
           "                            (0xEE, 0x16) and the board's address among any other\n"
           "                            bytes, so that it can begin false replies\n"
           "  --delay MS                wait MS milliseconds before each reply\n"
           "  --flood                   write status replies as fast as the pty takes them\n"
           "  --replay FILE             play the received (RX) bytes of a traffic capture with\n"
           "                            their original timing instead of simulating boards;\n"
           "                            starts at the first command frame after each opening\n"
           "                            of the port; keeps the port after the last byte until\n"
           "                            stopped\n"
           "  --quiet                   print no state lines\n"
           "  -h, --help                show this help and exit\n"
           "  --version                 show the version and exit\n";
}

bool ParseSimOptions(int argc, char** argv, SimOptions* options, std::string* error, bool* help)
{
    *help = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // The next argument, whatever it looks like; the options that use it skip it with ++i.
        const char* value = i + 1 < argc ? argv[i + 1] : nullptr;
        // Leaves error alone when the value is there.
        auto needsValue = [&](const char* what) {
            if (!value)
                *error = arg + " needs " + what;
            return value != nullptr;
        };
        // Returns at once, so arguments after --help or --version are not checked.
        if (arg == "--help" || arg == "-h") {
            *help = true;
            return true;
        } else if (arg == "--version") {
            options->version = true;
            return true;
        } else if (arg == "--split") {
            options->splitWrites = true;
        } else if (arg == "--flood") {
            options->flood = true;
        } else if (arg == "--header-noise") {
            options->headerNoise = true;
        } else if (arg == "--quiet") {
            options->quiet = true;
        } else if (arg == "--no-object") {
            options->withObject = false;
        } else if (arg == "--replay") {
            if (!needsValue("a capture file"))
                return false;
            options->replayFile = value;
            ++i;
        } else if (arg == "--boards") {
            if (!needsValue("a list of addresses"))
                return false;
            if (!ParseBoards(value, &options->boards, error))
                return false;
            ++i;
        } else if (arg == "--name") {
            if (!needsValue("a name"))
                return false;
            if (!portdir::IsPublishableName(value)) {
                *error = "--name takes letters, digits, '-', '_' and '.' (not \".\" or \"..\")";
                return false;
            }
            options->name = value;
            ++i;
        } else if (arg == "--bad-checksum-every" || arg == "--cut-every" || arg == "--noise" || arg == "--delay") {
            if (!needsValue("a number"))
                return false;
            // Anything here that is not --noise, --delay or --cut-every is --bad-checksum-every.
            int* target = arg == "--noise"       ? &options->noiseBytes
                          : arg == "--delay"     ? &options->replyDelayMs
                          : arg == "--cut-every" ? &options->cutEvery
                                                 : &options->badChecksumEvery;
            // Zero is accepted: for the every-N options it turns the fault off, since ReplyWriter
            // acts only on values above zero.
            if (!ParseInt(value, 0, 100000, target)) {
                *error = arg + " takes a whole number from 0 to 100000";
                return false;
            }
            ++i;
        } else {
            *error = "unknown option " + arg;
            return false;
        }
    }
    // Checked after the loop, so the order does not matter: "--header-noise --noise 3" passes, and
    // "--header-noise" alone does not.
    if (options->headerNoise && options->noiseBytes == 0) {
        *error = "--header-noise needs --noise N (how many noise bytes before each reply)";
        return false;
    }
    return true;
}

}  // namespace sim
