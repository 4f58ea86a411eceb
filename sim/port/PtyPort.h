#pragma once
// The simulator's end of the line: a pseudo-terminal whose slave side is
// published as a serial port for the console to open.

#include "sim/port/PortPublication.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace simport {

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
    // Withdrawn only after the pty has closed (members end in reverse order).
    PortPublication m_publication;
    // Both sides of the pseudo-terminal, held open so that the line stays up
    // while no console has it.
    struct Pty;
    std::unique_ptr<Pty> m_pty;
    std::string m_devicePath;
};

}  // namespace simport
