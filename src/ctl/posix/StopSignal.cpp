#include "ctl/StopSignal.h"

#include "ctl/Failure.h"
#include "ctl/Record.h"
#include "ctl/posix/StopWait.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ctl {

namespace {

volatile std::sig_atomic_t s_signal = 0;
int s_pipe[2] = {-1, -1};
int s_stdoutPipe = -1;  // stdout when it is a pipe, whose reader may go

void OnStopSignal(int signal)
{
    const int saved = errno;
    s_signal = signal;
    const char mark = 1;
    // A full pipe already holds the news.
    static_cast<void>(::write(s_pipe[1], &mark, 1));
    errno = saved;
}

[[noreturn]] void ThrowStopped()
{
    throw Failure(s_signal == SIGTERM ? kExitTerminated : kExitInterrupted, QStringLiteral("interrupted"),
                  Failure::Cause::Stop);
}

}  // namespace

void CatchStopSignals()
{
    std::signal(SIGPIPE, SIG_IGN);
    // A file grown to the limit of `ulimit -f` fails the write (EFBIG) too.
    std::signal(SIGXFSZ, SIG_IGN);
    if (::pipe2(s_pipe, O_NONBLOCK | O_CLOEXEC) != 0)
        s_pipe[0] = s_pipe[1] = -1;  // waits then see the signal only as it breaks them
    struct sigaction stop {};
    stop.sa_handler = OnStopSignal;
    ::sigemptyset(&stop.sa_mask);
    ::sigaction(SIGINT, &stop, nullptr);
    ::sigaction(SIGTERM, &stop, nullptr);
    struct stat out {};
    if (::fstat(STDOUT_FILENO, &out) == 0 && S_ISFIFO(out.st_mode))
        s_stdoutPipe = STDOUT_FILENO;
}

short WaitFor(int fd, short events, SteadyClock::time_point deadline)
{
    for (;;) {
        if (s_signal != 0)
            ThrowStopped();
        // Nothing is asked of the pipe on stdout: it reports its reader gone as an error anyway.
        pollfd watched[3] = {{fd, events, 0}, {s_pipe[0], POLLIN, 0}, {s_stdoutPipe, 0, 0}};
        const int ready = ::poll(watched, 3, MillisecondsUntil(deadline));
        if (s_signal != 0)
            ThrowStopped();
        if (watched[2].revents & POLLERR)
            throw OutputFailure(EPIPE);
        if (ready > 0 && watched[0].revents != 0)
            return watched[0].revents;
        if (ready >= 0) {
            if (SteadyClock::now() >= deadline)
                return 0;
            continue;  // a deadline beyond one poll's reach
        }
        if (errno != EINTR)
            return POLLERR;
    }
}

void SleepUntil(SteadyClock::time_point when)
{
    while (SteadyClock::now() < when)
        WaitFor(-1, 0, when);
}

}  // namespace ctl
