#pragma once
// A pseudo-terminal that plays the far end of a serial line: the slave side
// in raw mode (every byte passes unchanged), the master side for the player
// (the simulator, a test, a benchmark), both as file descriptors.

#include <string>

namespace simport {

struct RawPty {
    int master = -1;
    int slave = -1;
    std::string slavePath;
};

// Throws std::runtime_error (with the system's reason) when no
// pseudo-terminal can be made.
RawPty OpenRawPty();

}  // namespace simport
