#include "app/EarlyAnswer.h"
#include "app/ParentConsole.h"
#include "app/Varnex.h"
#include "app/WriteSignals.h"
#include "app/XDisplayHold.h"

#include <cstdio>
#include <memory>

namespace {

// How long the console waits for an X display that refuses it: one that is
// resetting or just starting takes a connection well within this.
constexpr int kDisplayWaitMs = 5000;

}  // namespace

int main(int argc, char** argv)
{
    app::UseParentConsole();
    app::IgnoreWriteSignals();
    if (const auto status = app::AnswerBeforeWindow(argc, argv))
        return *status;
    std::unique_ptr<app::XDisplayHold> display;
    if (const auto x = app::ChosenXDisplay(argc, argv)) {
        display = std::make_unique<app::XDisplayHold>(*x, kDisplayWaitMs);
        if (!display->connected()) {
            std::fprintf(stderr, "varnex: cannot connect to the X display %s; is its server running?\n",
                         x->isEmpty() ? qgetenv("DISPLAY").constData() : x->constData());
            return 1;
        }
    }
    app::CHostApp application(argc, argv);
    display.reset();
    application.RunConsole();
    return 0;
}
