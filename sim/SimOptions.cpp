#include "sim/SimOptions.h"

#include <cstdlib>
#include <cstring>
#include <sstream>

namespace {

bool ParseInt(const char* text, int low, int high, int* value)
{
    char* end = nullptr;
    const long parsed = std::strtol(text, &end, 10);
    if (end == text || *end != '\0' || parsed < low || parsed > high)
        return false;
    *value = static_cast<int>(parsed);
    return true;
}

bool ParseBoards(const std::string& list, std::vector<int>* boards)
{
    boards->clear();
    std::stringstream in(list);
    std::string item;
    while (std::getline(in, item, ',')) {
        int address = 0;
        if (!ParseInt(item.c_str(), 1, 254, &address))
            return false;
        boards->push_back(address);
    }
    return !boards->empty();
}

bool IsPlainName(const std::string& name)
{
    if (name.empty() || name == "." || name == "..")
        return false;
    for (char c : name) {
        if (c == '/' || static_cast<unsigned char>(c) < 0x21)
            return false;
    }
    return true;
}

}  // namespace

const char* SimUsage()
{
    return "usage: varnex-sim [options]\n"
           "Plays gripper controller boards on a pseudo-terminal and publishes it as a serial port.\n"
           "Each request is answered as soon as it is read. A command whose payload does not fit\n"
           "its code is ignored, as a board ignores it.\n"
           "  --boards A,B,...          board addresses, 1..254 (default 1)\n"
           "  --name NAME               published port name (default SIM1); refused while a\n"
           "                            running simulator publishes that name\n"
           "  --no-object               no object between the jaws: a grab closes to the MIN\n"
           "                            limit and the strain stays at zero\n"
           "  --bad-checksum-every N    corrupt the checksum of every Nth reply\n"
           "  --split                   write replies one byte at a time\n"
           "  --noise N                 write N noise bytes before every reply\n"
           "  --delay MS                wait MS milliseconds before each reply\n"
           "  --flood                   write status replies as fast as the pty takes them\n"
           "  --replay FILE             play the received (RX) bytes of a traffic capture with\n"
           "                            their original timing instead of simulating boards;\n"
           "                            starts when a program opens the port, keeps the port\n"
           "                            after the last byte until stopped\n"
           "  --quiet                   print no state lines\n";
}

bool ParseSimOptions(int argc, char** argv, SimOptions* options, std::string* error, bool* help)
{
    *help = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const char* value = i + 1 < argc ? argv[i + 1] : nullptr;
        auto needsValue = [&](const char* what) {
            if (!value)
                *error = arg + " needs " + what;
            return value != nullptr;
        };
        if (arg == "--help" || arg == "-h") {
            *help = true;
            return true;
        } else if (arg == "--split") {
            options->splitWrites = true;
        } else if (arg == "--flood") {
            options->flood = true;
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
            if (!ParseBoards(value, &options->boards)) {
                *error = "--boards takes addresses 1..254 separated by commas";
                return false;
            }
            ++i;
        } else if (arg == "--name") {
            if (!needsValue("a name"))
                return false;
            if (!IsPlainName(value)) {
                *error = "--name takes a plain name without '/' or blanks";
                return false;
            }
            options->name = value;
            ++i;
        } else if (arg == "--bad-checksum-every" || arg == "--noise" || arg == "--delay") {
            if (!needsValue("a number"))
                return false;
            int* target = arg == "--noise" ? &options->noiseBytes
                          : arg == "--delay" ? &options->replyDelayMs
                                             : &options->badChecksumEvery;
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
    return true;
}
