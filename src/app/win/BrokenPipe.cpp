// Windows ends no program for writing to a pipe whose reader has gone: the
// write fails, which is what the console wants anyway.

#include "app/BrokenPipe.h"

namespace app {

void IgnoreBrokenPipes() {}

}  // namespace app
