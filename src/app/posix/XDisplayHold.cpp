/*
 * Connects through xcb, retrying every 50 ms until the display accepts or waitMs has passed.
 */
#include "app/XDisplayHold.h"

#include <QElapsedTimer>
#include <QThread>

#include <xcb/xcb.h>

namespace app {

XDisplayHold::XDisplayHold(const QByteArray& display, int waitMs)
{
    QElapsedTimer clock;
    clock.start();
    for (;;) {
        xcb_connection_t* connection = xcb_connect(display.isEmpty() ? nullptr : display.constData(), nullptr);
        if (!xcb_connection_has_error(connection)) {
            m_connection = connection;
            return;
        }
        // xcb returns a connection object even on failure, so it is freed here.
        xcb_disconnect(connection);
        if (clock.elapsed() >= waitMs)
            return;
        QThread::msleep(50);
    }
}

XDisplayHold::~XDisplayHold()
{
    Release();
}

void XDisplayHold::Release()
{
    if (m_connection)
        xcb_disconnect(m_connection);
    // Nulling it makes the destructor's Release after an explicit one do nothing.
    m_connection = nullptr;
}

}  // namespace app
