#pragma once
// Giving memory that a program has freed back to the system.

namespace sys {

// Asks the allocator to return the heap that frees have left empty, instead
// of keeping it for later allocations.
void ReturnFreedMemory();

}  // namespace sys
