#pragma once
// A per-user folder where programs that play serial devices on a
// pseudo-terminal (the simulated gripper board) publish their port as a
// symbolic link, so that the console can list it beside the real ports.

#include <string>
#include <vector>

namespace serial {

struct PublishedPort {
    std::string name;      // the link's name, shown in the port list
    std::string location;  // the link's full path, which opens the device
};

// $XDG_RUNTIME_DIR/varnex-ports, or /tmp/varnex-ports-<uid> without it.
std::string PublishedPortsFolder();

// Creates the folder (private to the user) when needed; returns false when
// it cannot be made or is not ours.
bool EnsurePublishedPortsFolder(std::string* error);

// The links in the folder whose target still exists.
std::vector<PublishedPort> ListPublishedPorts();

}  // namespace serial
