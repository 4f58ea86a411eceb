#pragma once
// A connection to the X display, held while the application makes its own.
//
// An X server started without -noreset (Xvfb, as test and benchmark
// harnesses run it) resets itself each time its last client leaves, and
// drops every connection made meanwhile; Qt then gives up on the display
// and aborts the program. Waiting here until the display takes a
// connection, and holding it until the application has one of its own,
// keeps the server from resetting under the console's start. A display that
// is just coming up (its server started beside the console) is waited for
// the same way.

#include <QByteArray>

struct xcb_connection_t;

namespace app {

class XDisplayHold {
public:
    // Connects to `display` (empty: the one DISPLAY names), trying again for
    // up to `waitMs` while the display refuses.
    XDisplayHold(const QByteArray& display, int waitMs);
    ~XDisplayHold();
    XDisplayHold(const XDisplayHold&) = delete;
    XDisplayHold& operator=(const XDisplayHold&) = delete;

    bool connected() const { return m_connection != nullptr; }
    // Lets go of the display, once the application holds its own connection.
    void Release();

private:
    xcb_connection_t* m_connection = nullptr;
};

}  // namespace app
