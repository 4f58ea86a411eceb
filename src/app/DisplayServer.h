#pragma once
// The display server the console's windows need, where the system has one:
// X or Wayland on Linux; Windows draws its windows on its own desktop.

#include <QByteArray>

namespace app {

// True when Qt's `platform` (as asked for; empty for Qt's default) needs a
// display server and none is named.
bool DisplayServerMissing(const QByteArray& platform);

// True when Qt's `platform` shows the console on an X display.
bool ShowsOnX(const QByteArray& platform);

}  // namespace app
