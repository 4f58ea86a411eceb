#pragma once
// The standard streams varnexctl was started with.

namespace ctl {

// Keeps the numbers of a closed stdin, stdout or stderr taken (by /dev/null,
// read-only), so that no file the program opens later, the serial line above
// all, gets lines meant for the closed stream; writing to it then fails as
// it would have. Call first, before anything opens a file.
void HoldStandardStreams();

}  // namespace ctl
