// The Windows heap is left to itself.

#include "sys/FreedMemory.h"

namespace sys {

void ReturnFreedMemory() {}

}  // namespace sys
