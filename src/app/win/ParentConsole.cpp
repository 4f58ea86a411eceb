/*
 * For a Windows window program, when stdout or stderr has no handle, attaches to the parent's
 * console and reopens only the missing streams onto CONOUT$.
 */
#include "app/ParentConsole.h"

#include <cstdio>

#include <windows.h>

namespace app {

namespace {

bool Given(DWORD stream)
{
    const HANDLE handle = GetStdHandle(stream);
    return handle != nullptr && handle != INVALID_HANDLE_VALUE;
}

}  // namespace

void UseParentConsole()
{
    const bool output = Given(STD_OUTPUT_HANDLE);
    const bool error = Given(STD_ERROR_HANDLE);
    if ((output && error) || !AttachConsole(ATTACH_PARENT_PROCESS))
        return;
    if (!output)
        std::freopen("CONOUT$", "w", stdout);
    if (!error)
        std::freopen("CONOUT$", "w", stderr);
}

}  // namespace app
