#pragma once
// Where a window beside the console opens (the trend window, the grip-test
// window): beside the console, never over it. All rectangles are window
// frames (title bar and borders included) in screen coordinates; `screen` is
// the part of the screen windows may use.
//
// Where the screen has room to the right of, below, to the left of or above
// the console for at least the smallest window, the window goes into the
// roomiest of those places (up to the size it wants), beside the console's
// edge. Where none has, the console moves to the screen's left or top edge
// and the two share the screen side by side or one above the other. A
// console too large for even that (wider or taller than the screen less the
// smallest window) goes to the top-left corner and the smallest window to the
// bottom-left corner: the one case where the window covers part of the
// console.

#include <QRect>
#include <QSize>

namespace ui {

struct BesidePlacement {
    QRect console;  // where the console is to be: moved only to share the screen
    QRect window;
};

BesidePlacement PlaceBesideConsole(const QRect& screen, const QRect& console, const QSize& wanted,
                                   const QSize& least);

}  // namespace ui
