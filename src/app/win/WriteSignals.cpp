// Windows ends no program for a write to a pipe whose reader has gone, nor
// for a file that grows too large: the write fails, which is what the
// console wants anyway.

#include "app/WriteSignals.h"

namespace app {

void IgnoreWriteSignals() {}

}  // namespace app
