#pragma once
// Writes that POSIX systems answer with a signal that ends the program: to a
// pipe whose reader has gone (SIGPIPE), and past the file-size limit that
// `ulimit -f` sets (SIGXFSZ).

namespace app {

// From now on such a write fails (EPIPE, EFBIG) instead of ending the
// console, so that the writer says what went wrong and the console goes on.
void IgnoreWriteSignals();

}  // namespace app
