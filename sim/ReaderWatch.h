#pragma once
// Tells when another program opens a device file: the simulator's cue that
// a console has opened its port, each time it does.

#include <string>

class ReaderWatch {
public:
    // Watches `path` from now on; opens before this call are not seen.
    // Throws std::runtime_error when the watch cannot be set.
    explicit ReaderWatch(const std::string& path);
    ~ReaderWatch();
    ReaderWatch(const ReaderWatch&) = delete;
    ReaderWatch& operator=(const ReaderWatch&) = delete;

    // True when the file has been opened since the last call (the first
    // call: since the watch began); never waits.
    bool OpenedAgain();

private:
    int m_fd = -1;
};
