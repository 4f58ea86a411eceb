// Windows has no display server to wait for: its desktop is there whenever
// a program can run.

#include "app/DisplayServer.h"

namespace app {

bool DisplayServerMissing(const QByteArray&)
{
    return false;
}

bool ShowsOnX(const QByteArray&)
{
    return false;
}

}  // namespace app
