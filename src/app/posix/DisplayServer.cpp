// Display servers on Linux: X (DISPLAY) and Wayland (WAYLAND_DISPLAY).

#include "app/DisplayServer.h"

#include <QList>

namespace app {

namespace {

// The default platform and the ones that talk to a display server cannot
// start without one; the others (offscreen, vnc, linuxfb, ...) can. A list
// ("wayland;xcb") is tried in turn, so it needs a display when all its
// entries do.
bool NeedsDisplay(const QByteArray& platform)
{
    if (platform.isEmpty())
        return true;
    for (const QByteArray& entry : platform.split(';')) {
        const QByteArray name = entry.split(':').constFirst();  // "xcb:option=..." names xcb
        if (name != "xcb" && !name.startsWith("wayland"))
            return false;
    }
    return true;
}

bool DisplayAvailable()
{
    return !qEnvironmentVariableIsEmpty("DISPLAY") || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
}

}  // namespace

bool DisplayServerMissing(const QByteArray& platform)
{
    return !DisplayAvailable() && NeedsDisplay(platform);
}

bool ShowsOnX(const QByteArray& platform)
{
    const QByteArray first = platform.split(';').constFirst().split(':').constFirst();
    // Qt's default is X where only X is there.
    return first == "xcb"
           || (platform.isEmpty() && !qEnvironmentVariableIsEmpty("DISPLAY")
               && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"));
}

}  // namespace app
