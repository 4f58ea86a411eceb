/*
 * Catches SIGINT and SIGTERM into a flag that StopRequested reads; the handler does nothing else.
 */
#include "ctl/StopSignal.h"

#include <csignal>

namespace ctl {

namespace {

// sig_atomic_t, so the handler's store is seen whole.
volatile std::sig_atomic_t s_stop = 0;

void OnStopSignal(int)
{
    s_stop = 1;
}

}  // namespace

void CatchStopSignals()
{
    struct sigaction stop {};
    stop.sa_handler = OnStopSignal;
    ::sigemptyset(&stop.sa_mask);
    ::sigaction(SIGINT, &stop, nullptr);
    ::sigaction(SIGTERM, &stop, nullptr);
}

bool StopRequested()
{
    return s_stop != 0;
}

}  // namespace ctl
