// Stops on Windows: Ctrl+C and Ctrl+Break from the console, and the console
// window closed or the session ending, through the console control handler.

#include "ctl/StopSignal.h"

#include "ctl/Failure.h"

#include <QWinEventNotifier>

#include <atomic>

#include <windows.h>

namespace ctl {

namespace {

std::atomic<DWORD> s_stopEvent{0};
std::atomic<bool> s_stopped{false};
HANDLE s_stop = nullptr;  // set once a stop has come

// Windows ends the process once the handler of a closed console window, a
// logoff or a shutdown returns (and after a few seconds anyway): the handler
// holds on for that long, while the program ends its wait and exits with the
// port closed and its own exit code.
constexpr DWORD kEndingGraceMs = 4000;

BOOL WINAPI OnConsoleEvent(DWORD event)
{
    s_stopEvent = event;
    s_stopped = true;
    if (s_stop)
        SetEvent(s_stop);
    if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT)
        Sleep(kEndingGraceMs);
    return TRUE;
}

}  // namespace

void CatchStopSignals()
{
    s_stop = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    SetConsoleCtrlHandler(OnConsoleEvent, TRUE);
}

void ThrowIfStopped()
{
    if (!s_stopped)
        return;
    // Ctrl+C and Ctrl+Break are the operator's; the rest ask the program to end, as SIGTERM does.
    const DWORD event = s_stopEvent;
    const bool byOperator = event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT;
    throw Failure(byOperator ? kExitInterrupted : kExitTerminated, QStringLiteral("interrupted"),
                  Failure::Cause::Stop);
}

std::unique_ptr<QObject> WatchForStop()
{
    auto watch = std::make_unique<QObject>();
    if (s_stop)
        new QWinEventNotifier(s_stop, watch.get());
    return watch;
}

}  // namespace ctl
