#pragma once
// The application: it makes the gripper link and the session on it, runs the
// console dialog over them with what attaches beside them, and ends with the
// console.

#include <QApplication>

namespace app {

class CHostApp {
public:
    CHostApp(int& argc, char** argv);

    // Runs the console modally, until the operator ends it.
    void RunConsole();

private:
    QApplication m_app;
};

}  // namespace app
