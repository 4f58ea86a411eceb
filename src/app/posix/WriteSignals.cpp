/*
 * With both signals ignored, the write returns its error instead.
 */
#include "app/WriteSignals.h"

#include <csignal>

namespace app {

void IgnoreWriteSignals()
{
    std::signal(SIGPIPE, SIG_IGN);
    std::signal(SIGXFSZ, SIG_IGN);
}

}  // namespace app
