#pragma once
// What the simulator is asked to do, from its command line.

#include "sim/GripperBehaviour.h"

#include <string>
#include <vector>

namespace sim {

struct SimOptions {
    std::vector<int> boards{1};  // the addresses of the boards on the line
    std::string name = "SIM1";   // the name the port is published under
    int badChecksumEvery = 0;    // every Nth reply gets a wrong checksum
    bool splitWrites = false;    // replies go out one byte per write
    int cutEvery = 0;            // every Nth reply is cut short on the line
    int noiseBytes = 0;          // noise bytes before every reply
    bool headerNoise = false;    // the noise holds reply header bytes and the board's address
    int replyDelayMs = 0;        // pause before each reply
    bool flood = false;          // status replies as fast as the pty takes them
    bool quiet = false;          // no state lines on the terminal
    GripperBehaviour gripper;    // the part between the jaws, the scatter, wear and faults, the time scale
    std::string truthFile;       // where each grab's true grip and release times are written
    std::string replayFile;      // a traffic capture whose received bytes are played instead
    bool version = false;        // print the version and end
};

// Returns false (with a message in `error`) when the command line is wrong;
// `help` is set when usage was asked for, and `options->version` when the
// version was.
bool ParseSimOptions(int argc, char** argv, SimOptions* options, std::string* error, bool* help);

const char* SimUsage();

}  // namespace sim
