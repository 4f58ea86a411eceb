#include "ctl/StopSignal.h"

#include "ctl/Failure.h"
#include "ctl/Record.h"

#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ctl {

namespace {

volatile std::sig_atomic_t s_signal = 0;
int s_pipe[2] = {-1, -1};  // a byte for each stop, for the event loop to see
int s_stdoutPipe = -1;  // stdout when it is a pipe, whose reader may go
bool s_readerGone = false;  // seen by the watch on stdout

void OnStopSignal(int signal)
{
    const int saved = errno;
    s_signal = signal;
    const char mark = 1;
    // A full pipe already holds the news.
    static_cast<void>(::write(s_pipe[1], &mark, 1));
    errno = saved;
}

// The pipe on stdout reports its reader gone as an error, whatever is asked of it.
bool StdoutReaderGone()
{
    if (s_stdoutPipe < 0)
        return false;
    pollfd out{s_stdoutPipe, 0, 0};
    return ::poll(&out, 1, 0) > 0 && (out.revents & POLLERR);
}

}  // namespace

void CatchStopSignals()
{
    std::signal(SIGPIPE, SIG_IGN);
    // A file grown to the limit of `ulimit -f` fails the write (EFBIG) too.
    std::signal(SIGXFSZ, SIG_IGN);
    if (::pipe2(s_pipe, O_NONBLOCK | O_CLOEXEC) != 0)
        s_pipe[0] = s_pipe[1] = -1;  // waits then see the signal only when they end
    struct sigaction stop {};
    stop.sa_handler = OnStopSignal;
    ::sigemptyset(&stop.sa_mask);
    ::sigaction(SIGINT, &stop, nullptr);
    ::sigaction(SIGTERM, &stop, nullptr);
    struct stat out {};
    if (::fstat(STDOUT_FILENO, &out) == 0 && S_ISFIFO(out.st_mode))
        s_stdoutPipe = STDOUT_FILENO;
}

void ThrowIfStopped()
{
    if (s_signal != 0)
        throw Failure(s_signal == SIGTERM ? kExitTerminated : kExitInterrupted, QStringLiteral("interrupted"),
                      Failure::Cause::Stop);
    if (s_readerGone)
        throw OutputFailure(EPIPE);
}

std::unique_ptr<QObject> WatchForStop()
{
    auto watch = std::make_unique<QObject>();
    if (s_pipe[0] >= 0) {
        auto* stops = new QSocketNotifier(s_pipe[0], QSocketNotifier::Read, watch.get());
        QObject::connect(stops, &QSocketNotifier::activated, watch.get(), [] {
            char marks[16];
            while (::read(s_pipe[0], marks, sizeof marks) > 0) {
            }
        });
    }
    // Its reader gone, the pipe on stdout shows an error, which wakes a
    // notifier for reading.
    if (s_stdoutPipe >= 0) {
        auto* reader = new QSocketNotifier(s_stdoutPipe, QSocketNotifier::Read, watch.get());
        QObject::connect(reader, &QSocketNotifier::activated, watch.get(),
                         [] { s_readerGone = StdoutReaderGone(); });
    }
    return watch;
}

}  // namespace ctl
