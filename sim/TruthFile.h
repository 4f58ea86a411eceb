#pragma once
// The file the simulator writes what really happened in each grab to, so
// that a test or a benchmark can hold what it measured against it: a CSV
// line a grab, written out at once.

#include "sim/GrabTruth.h"

#include <cstdio>
#include <string>

namespace sim {

class TruthFile {
public:
    // Throws std::runtime_error when the file cannot be made.
    explicit TruthFile(const std::string& path);
    ~TruthFile();
    TruthFile(const TruthFile&) = delete;
    TruthFile& operator=(const TruthFile&) = delete;

    void Write(const GrabTruth& grab);

    static constexpr const char* kHeader = "board,grab,grip_ms,opening_at_grip,release_ms";

private:
    std::FILE* m_file;
};

}  // namespace sim
