#pragma once
// The application: it makes the gripper link, runs the console dialog over
// it with what attaches beside them, and ends with the console.

#include <QApplication>

namespace app {

class CHostApp {
public:
    CHostApp(int& argc, char** argv);

    // Runs the console modally; the program ends when it ends, so this
    // always returns false.
    bool InitInstance();

private:
    QApplication m_app;
};

}  // namespace app
