#pragma once
// Publishing a port in the folder the console and varnexctl list (see
// portdir/PublishedPorts.h): a link under the port's name, and the lock
// record that tells it is alive.

#include <string>

namespace simport {

// Publishes a device under a name for as long as the object lives.
class PortPublication {
public:
    PortPublication() = default;
    ~PortPublication();
    PortPublication(const PortPublication&) = delete;
    PortPublication& operator=(const PortPublication&) = delete;

    // Links `name` to `device`. Returns false with a message in `error` when
    // the name is not publishable, a living publisher holds it or the link
    // cannot be made; a link left by a dead publisher is replaced.
    bool Publish(const std::string& name, const std::string& device, std::string* error);

    const std::string& linkPath() const { return m_linkPath; }

private:
    int m_lock = -1;  // the lock record, held open and locked
    std::string m_lockPath;
    std::string m_linkPath;
    std::string m_device;
};

}  // namespace simport
