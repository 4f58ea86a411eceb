#pragma once
// What the program answers from its command line before any window exists:
// its help, its version, or that there is no display to show the console on.

#include <QByteArray>

#include <optional>

namespace app {

// The exit status when the program ends here, after printing its answer;
// nothing when the console is to start.
std::optional<int> AnswerBeforeWindow(int argc, char** argv);

// The X display the console is to show on (the -display argument; empty for
// the one DISPLAY names); nothing when it is to show elsewhere.
std::optional<QByteArray> ChosenXDisplay(int argc, char** argv);

}  // namespace app
