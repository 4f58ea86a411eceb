// Windows has no X display: the console never asks for one there
// (app/DisplayServer.h), and a hold on one never connects.

#include "app/XDisplayHold.h"

namespace app {

XDisplayHold::XDisplayHold(const QByteArray&, int) {}

XDisplayHold::~XDisplayHold() = default;

void XDisplayHold::Release() {}

}  // namespace app
