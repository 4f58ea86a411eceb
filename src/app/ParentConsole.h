#pragma once
// The program's answers before any window (its help, its version, why it
// cannot start) go to the terminal or command prompt it was started from.

namespace app {

// On Linux standard output and error are that terminal's already. A Windows
// window program has none: it borrows its parent's console for the streams
// it was not given (a redirection to a file or pipe is kept).
void UseParentConsole();

}  // namespace app
