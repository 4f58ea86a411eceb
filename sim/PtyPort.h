#pragma once
// The simulator's end of the line: a pseudo-terminal whose slave side is
// published as a serial port for the console to open.

#include "serial/PublishedPorts.h"

#include <cstdint>
#include <string>
#include <vector>

class PtyPort {
public:
    // Throws std::runtime_error when the pty cannot be made or published
    // (another running simulator publishing `name` included).
    explicit PtyPort(const std::string& name);
    ~PtyPort();
    PtyPort(const PtyPort&) = delete;
    PtyPort& operator=(const PtyPort&) = delete;

    const std::string& devicePath() const { return m_devicePath; }
    const std::string& linkPath() const { return m_publication.linkPath(); }

    // Waits up to `timeoutMs` for bytes from the console and returns them.
    std::vector<std::uint8_t> Read(int timeoutMs);
    // Writes what the pty takes now; returns how many bytes it took.
    std::size_t WriteSome(const std::uint8_t* bytes, std::size_t count);
    // Drops what was written and not yet read by the console.
    void DropUnread();

private:
    void Close();

    int m_master = -1;
    int m_slave = -1;  // kept open, so the line stays up while no console has it
    std::string m_devicePath;
    serial::PortPublication m_publication;
};
