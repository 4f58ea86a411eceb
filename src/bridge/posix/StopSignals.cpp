/*
 * Turns SIGTERM and SIGINT into a call on the event loop with a self-pipe: the handler only writes
 * one byte into a non-blocking pipe, and a QSocketNotifier on the read end runs `stop` on the
 * loop.
 */
#include "bridge/StopSignals.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace bridge {

namespace {

int g_pipe[2] = {-1, -1};

// Only write(2), which may be called from a signal handler; on a full non-blocking pipe the byte
// is dropped instead of blocking the handler.
void WriteSignal(int)
{
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = ::write(g_pipe[1], &byte, 1);
}

}  // namespace

void OnStopSignals(std::function<void()> stop)
{
    // If the pipe cannot be made, no handler is installed and both signals keep their default
    // action.
    if (::pipe2(g_pipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    auto* notifier = new QSocketNotifier(g_pipe[0], QSocketNotifier::Read, QCoreApplication::instance());
    QObject::connect(notifier, &QSocketNotifier::activated, notifier, [stop = std::move(stop)] {
        char bytes[16];
        // Drains every pending byte, so several signals that arrive together lead to one call of
        // `stop`.
        while (::read(g_pipe[0], bytes, sizeof bytes) > 0) {
        }
        stop();
    });
    struct sigaction action = {};
    action.sa_handler = WriteSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
}

}  // namespace bridge
