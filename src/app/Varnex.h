#pragma once
// The application: it runs the console dialog and ends with it.

#include <QApplication>

class CHostApp {
public:
    CHostApp(int& argc, char** argv);

    // Runs the console modally; the program ends when it ends, so this
    // always returns false.
    bool InitInstance();

private:
    QApplication m_app;
};
