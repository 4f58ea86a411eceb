#include "app/Varnex.h"

#include <csignal>

int main(int argc, char** argv)
{
    std::signal(SIGPIPE, SIG_IGN);  // a write to a pipe nobody reads fails with EPIPE instead of ending the console
    CHostApp app(argc, argv);
    app.InitInstance();
    return 0;
}
