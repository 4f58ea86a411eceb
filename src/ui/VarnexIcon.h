#pragma once
// The program's icon (resource 128): a gripper, 32 and 16 pixels.

#include <QIcon>

namespace ui {

QIcon VarnexIcon();

}  // namespace ui
