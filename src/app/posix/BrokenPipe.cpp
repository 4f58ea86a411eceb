/*
 * Ignoring SIGPIPE makes such a write return EPIPE instead.
 */
#include "app/BrokenPipe.h"

#include <csignal>

namespace app {

void IgnoreBrokenPipes()
{
    std::signal(SIGPIPE, SIG_IGN);
}

}  // namespace app
