#pragma once
// A per-user folder where programs that play serial devices on a
// pseudo-terminal (the simulated gripper board) publish their port as a
// symbolic link, so that the console can list it beside the real ports.
//
// Beside each link a publisher keeps a lock record (.locks/NAME, holding its
// process id) locked for as long as it publishes: a second publisher of the
// same name is refused, a link whose record nobody holds is known to be left
// over from a publisher that died without cleaning up, and anything else in
// the folder (a link made by hand, to a device, a file or a folder) is
// nobody's port. This is the reading side; the simulator's port library
// publishes.

#include <string>
#include <vector>

namespace portdir {

struct PublishedPort {
    std::string name;      // the link's name, shown in the port list
    std::string location;  // the link's full path, which opens the device
};

// A name a port may be published under: letters, digits, '-', '_' and '.'
// (ASCII), not "." or "..". Nothing else is published or listed.
bool IsPublishableName(const std::string& name);

// $XDG_RUNTIME_DIR/varnex-ports, or /tmp/varnex-ports-<uid> without it.
std::string PublishedPortsFolder();

// Creates the folder (private to the user) when needed; returns false when
// it cannot be made or is not ours.
bool EnsurePublishedPortsFolder(std::string* error);

// The ports that running publishers publish now: links in the folder whose
// target exists, under a publishable name, whose lock record a running
// publisher holds and has named itself in.
std::vector<PublishedPort> ListPublishedPorts();

// The lock record a publisher of `name` keeps: .locks/NAME in the folder.
std::string PublishedPortLockFolder();
std::string PublishedPortLockPath(const std::string& name);

}  // namespace portdir
