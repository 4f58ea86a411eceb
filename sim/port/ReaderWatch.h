#pragma once
// Tells when another program opens or closes a device file: the
// simulator's cue that a console has opened or closed its port.

#include <string>

namespace simport {

class ReaderWatch {
public:
    // Watches `path` from now on; opens before this call are not seen.
    // Throws std::runtime_error when the watch cannot be set.
    explicit ReaderWatch(const std::string& path);
    ~ReaderWatch();
    ReaderWatch(const ReaderWatch&) = delete;
    ReaderWatch& operator=(const ReaderWatch&) = delete;

    struct Events {
        bool opened = false;
        bool closed = false;
    };
    // What happened to the file since the last call (the first call: since
    // the watch began); never waits.
    Events Take();

private:
    int m_fd = -1;  // the system's watch
};

}  // namespace simport
