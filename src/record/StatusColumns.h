#pragma once
// The columns of a status reading, named alike in the console's recordings
// and in varnexctl's output.

#include "protocol/ResponseDecoder.h"

#include <array>

namespace record {

struct StatusCell {
    const char* column;
    long long value;
};

// opening, strain, strain_threshold, in that order.
std::array<StatusCell, 3> StatusCells(const protocol::GripperStatus& status);

}  // namespace record
