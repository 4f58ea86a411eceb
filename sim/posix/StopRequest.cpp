/*
 * Turns SIGINT, SIGTERM and SIGHUP into a flag that StopRequested reads, once CatchStopRequests
 * has installed the handler.
 */
#include "sim/StopRequest.h"

#include <csignal>

namespace sim {

namespace {

volatile std::sig_atomic_t s_stop = 0;

void OnStopSignal(int)
{
    s_stop = 1;
}

}  // namespace

void CatchStopRequests()
{
    struct sigaction stop {};
    stop.sa_handler = OnStopSignal;
    sigaction(SIGINT, &stop, nullptr);
    sigaction(SIGTERM, &stop, nullptr);
    sigaction(SIGHUP, &stop, nullptr);
}

bool StopRequested()
{
    return s_stop != 0;
}

}  // namespace sim
